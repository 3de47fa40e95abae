/* The floor of a change to a data file, for bench/browser: the whole file rewritten the way a
 * crash-safe writer must at the least. It reads the file whole, changes one byte (its lowest
 * bit flipped), writes the bytes to a file beside it, flushes that, renames it over the file
 * and flushes the directory, then prints how long that took, in seconds, on standard output.
 * The time runs from before the file is opened to after the directory's flush: the start and
 * end of the process are left out, as they are from a change made in a running program.
 *
 *   vellumo-rewrite FILE OFFSET
 *
 * OFFSET: the byte to change, counted from 0. The file beside it is FILE.rewrite, which must
 * not be there. Exit status 0 once done; 1 with a line on standard error when a step fails
 * (the file beside is removed, the file stays as it was) or the time cannot be written; 2 with
 * the usage on standard error for a command line it does not take. --help and --version
 * answer on standard output (status 1 and a line on standard error when it cannot be
 * written) and touch no file. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char USAGE[] =
    "usage: vellumo-rewrite FILE OFFSET\n"
    "       vellumo-rewrite --help | --version\n";

static const char HELP[] =
    "\n"
    "For bench/browser: rewrites FILE whole as a crash-safe writer must at the least: reads\n"
    "it, flips the lowest bit of the byte at OFFSET (from 0), writes it to FILE.rewrite,\n"
    "flushes that, renames it over FILE and flushes the directory; then prints the seconds\n"
    "that took.\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  a step failed (a line on standard error says which; FILE is as it was)\n"
    "  2  a command line it does not take\n";

/* Writes the text to standard output whole, or says on standard error that it cannot (a
 * full disk, /dev/full, past the file-size limit): status 0 or 1. */
static int answer(const char* text) {
  signal(SIGXFSZ, SIG_IGN);
  errno = 0;
  if (fputs(text, stdout) >= 0 && fflush(stdout) == 0 && !ferror(stdout)) return 0;
  fprintf(stderr, "vellumo-rewrite: standard output cannot be written: %s\n",
          strerror(errno != 0 ? errno : EIO));
  return 1;
}

static double seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int failed(const char* step, const char* name) {
  fprintf(stderr, "vellumo-rewrite: %s %s: %s\n", step, name, strerror(errno));
  return 1;
}

/* Writes all of the bytes, or fails. */
static int writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(fd, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return -1;
    bytes += wrote;
    size -= (size_t)wrote;
  }
  return 0;
}

static int rewrite(const char* name, const char* aside, unsigned long long offset) {
  const double began = seconds();
  const int in = open(name, O_RDONLY);
  if (in < 0) return failed("opening", name);
  struct stat info;
  if (fstat(in, &info) != 0) return close(in), failed("reading", name);
  if ((unsigned long long)info.st_size <= offset) {
    close(in);
    fprintf(stderr, "vellumo-rewrite: %s has no byte %llu\n", name, offset);
    return 1;
  }
  const size_t size = (size_t)info.st_size;
  char* bytes = malloc(size);
  if (bytes == NULL) return close(in), failed("finding memory for", name);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(in, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return free(bytes), close(in), failed("reading", name);
    got += (size_t)n;
  }
  close(in);
  bytes[offset] ^= 1;

  const int out = open(aside, O_WRONLY | O_CREAT | O_EXCL, info.st_mode & 07777);
  if (out < 0) return free(bytes), failed("creating", aside);
  if (writeAll(out, bytes, size) != 0 || fsync(out) != 0) {
    const int error = errno;
    free(bytes);
    close(out);
    unlink(aside);
    errno = error;
    return failed("writing", aside);
  }
  free(bytes);
  if (close(out) != 0 || rename(aside, name) != 0) {
    const int error = errno;
    unlink(aside);
    errno = error;
    return failed("putting in place", aside);
  }
  char* copy = strdup(name);
  if (copy == NULL) return failed("finding memory for", name);
  const char* directory = dirname(copy);
  const int dir = open(directory, O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) {
    const int error = errno;
    if (dir >= 0) close(dir);
    errno = error;
    failed("flushing", directory);
    free(copy);
    return 1;
  }
  close(dir);
  free(copy);
  char took[64];
  snprintf(took, sizeof took, "%.9f\n", seconds() - began);
  return answer(took);
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    char text[sizeof USAGE + sizeof HELP];
    snprintf(text, sizeof text, "%s%s", USAGE, HELP);
    return answer(text);
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0)
    return answer("vellumo-rewrite " VELLUMO_VERSION "\n");
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '\0' ||
      strspn(argv[2], "0123456789") != strlen(argv[2])) {
    fputs(USAGE, stderr);
    return 2;
  }
  const char* name = argv[1];
  char* aside = malloc(strlen(name) + sizeof ".rewrite");
  if (aside == NULL) return failed("finding memory for", name);
  strcpy(aside, name);
  strcat(aside, ".rewrite");
  const int status = rewrite(name, aside, strtoull(argv[2], NULL, 10));
  free(aside);
  return status;
}
