/*
 * Seeds the fake disk, keyboard and screen for one run, then turns the ways that run can finish, a
 * return or one of two exceptions, into an Ending.
 */
#include "fakes/whole_run.h"

#include <stdexcept>

namespace vellumo::fakes {

WholeRun::WholeRun(const RunFiles& files) {
  screen.attach(&terminal, &speaker);
  disk.files["CHAIN.EZ"] = files.handoff;
  disk.files["PEOPLE.HDR"] = files.header;
  disk.files["PEOPLE.DTA"] = files.data;
  disk.files["PEOPLE.INX"] = files.oldIndex;
  keyboard.type(files.answers);
}

Ending WholeRun::go() { return go(disk); }

Ending WholeRun::go(platform::Disk& through) {
  Ending ending;
  platform::Platform io = with(through);
  try {
    ending.exitStatus = runToExit(*state, io, screen);
  } catch (const ProgramStarted&) {
    ending.handedBack = true;
  } catch (const std::runtime_error&) {
    // The scripted keyboard has no keys left: the run would wait for ever.
    ending.waitedForKeys = true;
  }
  // The screen is read after each of these endings, so a stop is found even when runToExit threw;
  // the first matching row wins, without its trailing blanks.
  for (int row = 1; row <= SCREEN_ROWS && ending.stop.empty(); ++row) {
    const std::string& shown = screen.row(row);
    if (shown.find(" at address ") != std::string::npos)
      ending.stop = shown.substr(0, shown.find_last_not_of(' ') + 1);
  }
  return ending;
}

}  // namespace vellumo::fakes
