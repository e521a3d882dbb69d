#pragma once

// Helpers of the Linux backend's tests: running tools, and running one test again in a child
// process placed in a private mount namespace, under strace or without capabilities.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orv::lxtest {

inline constexpr const char* kChildMark = "ORVANTA_LINUX_TEST_CHILD";

struct ProcessResult {
    int status = -1;    // exit code, or -1 when the program could not run or was killed
    std::string output; // standard output and standard error together
};

// Runs `argv` (searched in PATH) with `input` on its standard input.
inline ProcessResult RunProcess(const std::vector<std::string>& argv,
                                const std::string& input = {}) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // The inputs used here are far smaller than a pipe's buffer.
    if (!input.empty()) {
        [[maybe_unused]] ssize_t written = write(in[1], input.data(), input.size());
    }
    close(in[1]);
    ProcessResult result;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool InChild() {
    return std::getenv(kChildMark) != nullptr;
}

inline std::string SelfPath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

// Runs the current test again in a child started through `wrapper` (its argv up to the
// program), marked so that the test body knows it is the child.
inline ProcessResult RerunCurrentTestUnder(std::vector<std::string> wrapper) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    wrapper.push_back("env");
    wrapper.push_back(std::string(kChildMark) + "=1");
    wrapper.push_back(SelfPath());
    wrapper.push_back(std::string("--gtest_filter=") + info->test_suite_name() + "." +
                      info->name());
    return RunProcess(wrapper);
}

inline bool ChildPassed(const ProcessResult& result) {
    return result.status == 0 && result.output.find("[       OK ]") != std::string::npos &&
           result.output.find("[  SKIPPED ]") == std::string::npos;
}

inline const std::vector<std::string>& NamespaceWrapper() {
    static const std::vector<std::string> wrapper = {"unshare", "-m", "--propagation", "private"};
    return wrapper;
}

inline const std::vector<std::string>& NoCapabilitiesWrapper() {
    static const std::vector<std::string> wrapper = {"setpriv", "--inh-caps=-all",
                                                     "--bounding-set=-all"};
    return wrapper;
}

// True where this process may make a mount namespace and mount a tmpfs in it.
inline bool CanMountInNamespace() {
    static const bool can = [] {
        std::vector<std::string> probe = NamespaceWrapper();
        for (const char* arg : {"mount", "-t", "tmpfs", "orvanta-probe", "/tmp"})
            probe.push_back(arg);
        return RunProcess(probe).status == 0;
    }();
    return can;
}

inline bool CanDropCapabilities() {
    static const bool can = [] {
        std::vector<std::string> probe = NoCapabilitiesWrapper();
        probe.push_back("true");
        return RunProcess(probe).status == 0;
    }();
    return can;
}

inline bool CanTrace() {
    static const bool can = RunProcess({"strace", "-o", "/dev/null", "true"}).status == 0;
    return can;
}

// strace arguments that make every call of `syscall` fail with `error` from the `from`th on.
inline std::vector<std::string> FailingSyscallWrapper(const std::string& syscall,
                                                      const std::string& error, int from = 1) {
    return {
        "strace", "-f",
        "-o",     "/dev/null",
        "-e",     "trace=" + syscall,
        "-e",     "inject=" + syscall + ":error=" + error + ":when=" + std::to_string(from) + "+"};
}

// Mounts a fresh tmpfs on `folder` (in a child of ORV_RUN_IN_MOUNT_NAMESPACE only).
inline void MountTmpfs(const std::filesystem::path& folder, const char* options = "size=4m") {
    std::filesystem::create_directories(folder);
    ASSERT_EQ(mount("orvanta-test", folder.c_str(), "tmpfs", 0, options), 0) << "mount: " << errno;
}

} // namespace orv::lxtest

// In the parent: runs the current test again in a child started through `wrapper` and checks
// that it passed there, then returns; in the child: goes on with the test body.
#define ORV_RERUN_IN_CHILD(wrapper, available, why)                                                \
    do {                                                                                           \
        if (!::orv::lxtest::InChild()) {                                                           \
            if (!(available))                                                                      \
                GTEST_SKIP() << why;                                                               \
            auto child = ::orv::lxtest::RerunCurrentTestUnder(wrapper);                            \
            EXPECT_TRUE(::orv::lxtest::ChildPassed(child)) << child.output;                        \
            return;                                                                                \
        }                                                                                          \
    } while (false)

// The test body runs in a private mount namespace, where it may mount filesystems.
#define ORV_RUN_IN_MOUNT_NAMESPACE()                                                               \
    ORV_RERUN_IN_CHILD(::orv::lxtest::NamespaceWrapper(), ::orv::lxtest::CanMountInNamespace(),    \
                       "mount namespaces are not permitted here")

// The test body runs without capabilities, so permissions apply even to root.
#define ORV_RUN_WITHOUT_CAPABILITIES()                                                             \
    ORV_RERUN_IN_CHILD(::orv::lxtest::NoCapabilitiesWrapper(),                                     \
                       ::orv::lxtest::CanDropCapabilities(), "capabilities cannot be dropped")
