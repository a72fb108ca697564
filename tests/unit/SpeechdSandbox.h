#pragma once
// A speech-dispatcher of its own for a test or a benchmark, on a machine
// without an audio device: a temporary home, configuration and runtime folder
// (so the service started is ours alone and no other one is reached), audio
// through libao's null driver (taken as fast as it is made, not paced), and
// the espeak-ng module. libspeechd starts the service on the first
// connection (autospawn) with this environment; the sandbox ends it by the
// process id the service writes, and puts the environment back. One sandbox
// per process (forProcess()): libspeechd keeps the runtime folder it saw
// first, so a second sandbox's service would never be reached.
//
// SpeechPostQueue stands in for the window's event loop: the engine posts its
// reports to it and the test runs them on its own thread.

#include "TestUtil.h"

#include "platform/SpeechEngine.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testutil {

class SpeechdSandbox {
public:
    SpeechdSandbox()
    {
        for (const char* sub : {"home", "config", "config/speech-dispatcher", "run", "log"})
            ::mkdir(dir_.file(sub).c_str(), 0700);
        writeFile(dir_.file("config/speech-dispatcher/speechd.conf"),
                  "LogLevel 2\n"
                  "LogDir \"" +
                      dir_.file("log") +
                      "\"\n"
                      "AudioOutputMethod \"libao\"\n"
                      "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                      "DefaultModule espeak-ng\n"
                      "Timeout 2\n");
        writeFile(dir_.file("home/.libao"), "default_driver=null\nquiet\n");
        set("HOME", dir_.file("home"));
        set("XDG_CONFIG_HOME", dir_.file("config"));
        set("XDG_RUNTIME_DIR", dir_.file("run"));
        set("SPEECHD_ADDRESS", std::nullopt);
    }

    ~SpeechdSandbox()
    {
        stopService();
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

    SpeechdSandbox(const SpeechdSandbox&) = delete;
    SpeechdSandbox& operator=(const SpeechdSandbox&) = delete;

    // The process's sandbox, made on first use and ended at exit: every
    // test of a binary that speaks uses this one.
    static SpeechdSandbox& forProcess()
    {
        static SpeechdSandbox sandbox;
        return sandbox;
    }

    const TempDir& dir() const { return dir_; }

    // Ends the service started in the sandbox: it leaves by itself a moment
    // after its last client; otherwise it is asked to, then made to.
    void stopService()
    {
        const std::string pids = dir_.file("run/speech-dispatcher/pid");
        DIR* d = ::opendir(pids.c_str());
        if (!d)
            return;
        std::vector<pid_t> services;
        while (dirent* e = ::readdir(d)) {
            std::ifstream in(pids + "/" + e->d_name);
            long pid = 0;
            if (in >> pid && pid > 1)
                services.push_back(pid_t(pid));
        }
        ::closedir(d);
        for (pid_t pid : services) {
            if (waitGone(pid, 4000))
                continue;
            ::kill(pid, SIGTERM);
            if (!waitGone(pid, 2000))
                ::kill(pid, SIGKILL);
        }
    }

private:
    void set(const char* name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    static bool waitGone(pid_t pid, int ms)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            if (::kill(pid, 0) != 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::kill(pid, 0) != 0;
    }

    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class SpeechPostQueue {
public:
    platform::SpeechPoster poster()
    {
        return [this](std::function<void()> task) {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
            wake_.notify_one();
        };
    }

    // Runs the posted tasks until done() holds or the time is up; true when
    // it holds.
    bool runUntil(const std::function<bool()>& done, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!wake_.wait_until(lock, deadline, [this] { return !tasks_.empty(); }))
                    return done();
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
};

} // namespace testutil
