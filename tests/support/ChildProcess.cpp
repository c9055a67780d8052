/*
 * Runs a program through fork and execve, gathers its standard output and standard error from two
 * pipes, then fetches its exit status. RunChild builds the argument and environment arrays before
 * forking, and the parent drains both pipes with ReadAll before it waits, so a child that writes a
 * lot cannot stall on a full pipe. A failed pipe or fork throws, while a child that cannot start
 * the program reports it as exit code 126 or 127.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace VelTestSupport {

namespace {
// Polls both pipes together: reading one to its end first would hang once the child blocked on the
// other, full one.
void ReadAll(int outFd, int errFd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            // A hang-up can arrive with bytes still buffered, so reading goes on until read
            // returns 0. The descriptor then becomes -1, which poll ignores.
            ssize_t const n = read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                (i == 0 ? out : err).append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}
} // namespace

std::string TestProgramPath(std::string const& name)
{
    return std::string(VELMORA_TEST_PROGRAM_DIR) + "/" + name;
}

ChildResult RunChild(std::string const& program, std::vector<std::string> const& args,
                     std::map<std::string, std::string> const& environment, std::string const& workingDirectory)
{
    std::vector<std::string> envStrings;
    for (char const* inherited : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (char const* value = std::getenv(inherited)) {
            envStrings.push_back(std::string(inherited) + "=" + value);
        }
    }
    for (auto const& [name, value] : environment) {
        envStrings.push_back(name + "=" + value);
    }
    // Pointers are taken only once envStrings is complete, because a later push_back could move
    // the strings they point into.
    std::vector<char*> envp;
    for (auto& s : envStrings) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t const pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // The child uses _exit so that it neither runs the parent's exit handlers nor flushes copied
    // stdio buffers. A relative program path resolves against workingDirectory, as chdir comes
    // first.
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        if (chdir(workingDirectory.c_str()) != 0) {
            _exit(126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent must drop its write ends, or ReadAll would never see end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    ChildResult result;
    ReadAll(outPipe[0], errPipe[0], result.out, result.err);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace VelTestSupport
