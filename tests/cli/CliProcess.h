#pragma once

// Runs the built orvanta-cli (or another program) in a child process with a chosen
// environment, for the end-to-end tests.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orv::test {

#ifdef ORVANTA_CLI_PATH
inline const char* kCliPath = ORVANTA_CLI_PATH;
#else
inline const char* kCliPath = "orvanta-cli";
#endif

using Environment = std::map<std::string, std::string>;

// A process's whole environment for a test: home, XDG folders and run folder below `home`
// (the run folder made, owner only), UTC and a UTF-8 locale. Add to it what a test needs more.
inline Environment FixtureEnvironment(const std::filesystem::path& home) {
    std::filesystem::create_directories(home / "run");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    return {{"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_DATA_HOME", (home / ".local/share").string()},
            {"XDG_STATE_HOME", (home / ".local/state").string()},
            {"XDG_RUNTIME_DIR", (home / "run").string()},
            {"PATH", "/usr/local/bin:/usr/bin:/bin"},
            {"TZ", "UTC"},
            {"LANG", "C.UTF-8"}};
}

struct ProcessResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

inline int DecodeStatus(int raw) {
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

// Forks a child with stdout and stderr on the given descriptors and execs `argv` with `env`.
inline pid_t Spawn(const std::vector<std::string>& argv, const Environment& env, int outFd,
                   int errFd) {
    std::vector<std::string> envText;
    for (const auto& [k, v] : env)
        envText.push_back(k + "=" + v);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int nullIn = open("/dev/null", O_RDONLY);
        dup2(nullIn, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Reads everything from the two pipes until both close.
inline void Drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
}

inline ProcessResult RunProcess(const std::vector<std::string>& argv, const Environment& env) {
    int out[2];
    int err[2];
    ProcessResult result;
    if (pipe(out) != 0 || pipe(err) != 0)
        return result;
    const pid_t pid = Spawn(argv, env, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    Drain(out[0], err[0], result.out, result.err);
    int raw = 0;
    if (pid > 0 && waitpid(pid, &raw, 0) == pid)
        result.status = DecodeStatus(raw);
    return result;
}

inline ProcessResult RunCli(const std::vector<std::string>& args, const Environment& env) {
    std::vector<std::string> argv{kCliPath};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, env);
}

// A long-running child whose stderr is read as it comes.
class BackgroundProcess {
public:
    BackgroundProcess(const std::vector<std::string>& argv, const Environment& env) {
        int err[2];
        if (pipe(err) != 0)
            return;
        const int nullOut = open("/dev/null", O_WRONLY);
        pid_ = Spawn(argv, env, nullOut, err[1]);
        close(nullOut);
        close(err[1]);
        errFd_ = err[0];
    }
    ~BackgroundProcess() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (errFd_ >= 0)
            close(errFd_);
    }

    // Reads stderr until `text` has appeared `times` times in all of it, or the child closed
    // it, or a generous limit passed (a hung child must not hang the test run).
    bool WaitFor(const std::string& text, int times = 1) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Count(text) < times) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                limit - std::chrono::steady_clock::now());
            if (left.count() <= 0 || errFd_ < 0)
                return false;
            pollfd fd{errFd_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = read(errFd_, buffer, sizeof buffer);
            if (n <= 0) {
                close(errFd_);
                errFd_ = -1;
                return Count(text) >= times;
            }
            err_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    void Signal(int signal) { kill(pid_, signal); }
    pid_t pid() const { return pid_; }

    // Waits for the child to end and gives its exit status.
    int Wait() {
        if (status_ >= 0)
            return status_;
        WaitFor("\x01never\x01"); // reads the rest of stderr until it closes
        int raw = 0;
        if (waitpid(pid_, &raw, 0) == pid_)
            status_ = DecodeStatus(raw);
        return status_;
    }

    // True, with the exit status, once the child has ended; false while it runs.
    bool TryWait(int& status) {
        if (status_ < 0) {
            int raw = 0;
            if (waitpid(pid_, &raw, WNOHANG) != pid_)
                return false;
            status_ = DecodeStatus(raw);
        }
        status = status_;
        return true;
    }

    const std::string& err() const { return err_; }

private:
    int Count(const std::string& text) const {
        int n = 0;
        for (std::size_t at = err_.find(text); at != std::string::npos;
             at = err_.find(text, at + text.size()))
            ++n;
        return n;
    }

    pid_t pid_ = -1;
    int errFd_ = -1;
    int status_ = -1;
    std::string err_;
};

} // namespace orv::test
