// Runs a command and reports what it cost, for the benchmark scripts.
//
//   run-stat REPORT COMMAND [ARGS...]
//
// Starts COMMAND (standard streams inherited), waits for it and writes to the
// file REPORT one line "wall SECONDS maxrss KILOBYTES status STATUS": the
// elapsed time, the child's peak resident memory (wait4's rusage) and its
// exit status (128 + signal number when a signal ended it).  Exits with the
// command's status.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s REPORT COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    struct rusage ru;
    if (wait4(child, &status, 0, &ru) < 0) {
        perror("wait4");
        return 2;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    FILE* report = fopen(argv[1], "w");
    if (report == nullptr) {
        perror(argv[1]);
        return 2;
    }
    fprintf(report, "wall %.3f maxrss %ld status %d\n", wall, ru.ru_maxrss, code);
    fclose(report);
    return code;
}
