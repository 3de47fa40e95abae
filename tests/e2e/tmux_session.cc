#include "e2e/tmux_session.h"
