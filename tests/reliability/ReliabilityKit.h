#pragma once
// Helpers of the reliability tests: scratch directories, whole files, the store files kept
// aside, and running the real game binary as a player would start it.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/MemoryPreferenceStore.h"
#include "engine/PreferenceStore.h"

namespace rb::reliability {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "rollbank-rel-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        mPath = pattern;
    }
    ~ScratchDir() {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(mPath, error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            ::chmod(it->path().c_str(), 0700);
        }
        ::chmod(mPath.c_str(), 0700);  // a test may have taken the rights away
        fs::remove_all(mPath, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return mPath; }

  private:
    fs::path mPath;
};

// A fixed-size report from a child process to its parent through a pipe. The child
// writes it whole or exits with status 5 (its parent then sees a failed child).
template <class T>
void sendReport(int fd, T value) {
    const char* p = reinterpret_cast<const char*>(&value);
    size_t left = sizeof value;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::_exit(5);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Reads one report; nothing at the end of the pipe (or a cut-off report of a killed child).
template <class T>
std::optional<T> readReport(int fd) {
    T value{};
    char* p = reinterpret_cast<char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = ::read(fd, p + got, sizeof value - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        got += static_cast<size_t>(n);
    }
    return value;
}

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

inline bool inMemory(const std::unique_ptr<PreferenceStore>& store) {
    return dynamic_cast<MemoryPreferenceStore*>(store.get()) != nullptr;
}

// The files kept aside from `file`, without their journals.
inline std::vector<fs::path> keptAside(const fs::path& file) {
    std::vector<fs::path> found;
    const std::string prefix = file.filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && !name.ends_with("-journal")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The directory of the sources, found from this file's own path.
inline fs::path sourceDir() {
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

// The game binary: $ROLLBANK_BINARY, else "rollbank" in the build directory above the test
// executables' own directory.
inline fs::path gameBinary() {
    if (const char* given = std::getenv("ROLLBANK_BINARY"); given != nullptr && *given != '\0') {
        return given;
    }
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "rollbank";
}

// The game binary where any user can start it. The build directory may sit in a folder that
// only its owner can enter (a home of mode 0700, /root), so the binary is copied once per test
// process into a scratch directory that everyone may enter; it links only system libraries.
inline const fs::path& gameBinaryForAnyUser() {
    static const ScratchDir dir;
    static const fs::path copy = [] {
        const fs::path to = dir.path() / "rollbank";
        fs::copy_file(gameBinary(), to);
        if (::chmod(dir.path().c_str(), 0755) != 0 || ::chmod(to.c_str(), 0755) != 0) {
            throw std::runtime_error("cannot open " + to.string() + " to every user");
        }
        return to;
    }();
    return copy;
}

struct GameRun {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs the game binary with `args`, collecting its output; with `asUser`, as that user (the
// caller must be root), from a copy that user can reach.
inline GameRun runGame(const std::vector<std::string>& args,
                       std::optional<uid_t> asUser = std::nullopt) {
    const std::string binary = (asUser ? gameBinaryForAnyUser() : gameBinary()).string();
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        if (asUser &&
            (::setgroups(0, nullptr) != 0 || ::setgid(*asUser) != 0 || ::setuid(*asUser) != 0)) {
            static const char kMessage[] = "could not change user\n";
            (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
            ::_exit(126);
        }
        ::execv(cargv[0], cargv.data());
        static const char kMessage[] = "could not start the game binary\n";
        (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    GameRun run;
    std::array<pollfd, 2> fds{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
    std::array<std::string*, 2> into{&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Whether the game binary was built with the window back end (only then does its help list the
// window's keys).
inline bool gameHasWindowBackEnd() {
    return runGame({"--help"}).out.find("Keys in the window") != std::string::npos;
}

}  // namespace rb::reliability
