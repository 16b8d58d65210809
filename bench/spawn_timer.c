/* Times whole processes: runs each given command in turn, interleaved, with
 * standard input from a file and standard output and error to /dev/null, and
 * prints the median wall time of each. Usage:
 *   spawn_timer RUNS INPUT WORKDIR PROGRAM [PROGRAM...] */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

/* Returning x - y as an int would lose the order of times under a second: 0.0009 - 0.0005
   truncates to 0, which means equal. */
static int compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* The monotonic clock keeps a change of the system time from distorting an interval. */
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s RUNS INPUT WORKDIR PROGRAM...\n", argv[0]);
    return 2;
  }
  int runs = atoi(argv[1]);
  const char* input = argv[2];
  /* From here on, relative INPUT and PROGRAM paths resolve against WORKDIR. */
  if (chdir(argv[3]) != 0) return 2;
  int programs = argc - 4;
  double* times = malloc(sizeof(double) * (size_t)runs * (size_t)programs);
  int devnull = open("/dev/null", O_WRONLY);
  /* Runs form the outer loop, so slow drift in machine load falls on all programs alike. */
  for (int r = 0; r < runs; ++r) {
    for (int p = 0; p < programs; ++p) {
      /* Opened anew for each process, because a shared descriptor would start the next child where
         the last one stopped reading. */
      int in = open(input, O_RDONLY);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, in, 0);
      posix_spawn_file_actions_adddup2(&actions, devnull, 1);
      posix_spawn_file_actions_adddup2(&actions, devnull, 2);
      char* args[] = {argv[4 + p], NULL};
      double start = now();
      pid_t pid;
      if (posix_spawn(&pid, argv[4 + p], &actions, NULL, args, environ) != 0) return 2;
      int status;
      waitpid(pid, &status, 0);
      times[p * runs + r] = now() - start;
      posix_spawn_file_actions_destroy(&actions);
      close(in);
      /* One failed process ends the whole measurement, so no median includes a failed run. */
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", argv[4 + p]);
        return 1;
      }
    }
  }
  double first = 0;
  for (int p = 0; p < programs; ++p) {
    qsort(times + p * runs, (size_t)runs, sizeof(double), compare);
    /* Each program's times are contiguous and now sorted; with 10 runs this takes index 5, the
       sixth smallest. */
    double median = times[p * runs + runs / 2];
    if (p == 0) first = median;
    printf("%-40s median %8.1f us  ratio %.2f\n", argv[4 + p], median * 1e6, median / first);
  }
  return 0;
}
