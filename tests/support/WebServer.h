/*
 * Runs a Python web server as a child process and gives a test its URL, its files and its request
 * log. Both sides work through a scratch folder: the child is given the served root and a port
 * file, and the constructor waits until a number can be read from that file. A failed start leaves
 * the port at 0, so check IsUp before using Url.
 */
#pragma once

#include "support/Eventually.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace Testing {

// tests/support/https_server.py on 127.0.0.1 serving the files a test puts into its folder: over
// https with a throwaway certificate for 127.0.0.1 made by openssl (trusted only through CaFile),
// or over plain http. See the script for the answers its file names give.
class WebServer {
public:
    explicit WebServer(bool tls) : tls_(tls)
    {
        namespace fs = std::filesystem;
        const char* scratch = std::getenv("VESK_TEST_TMP");
        // The process id and the counter keep servers apart: the second one in process 42 uses
        // web-42-2.
        folder_.path = fs::path(scratch != nullptr ? scratch : "/tmp") /
                       ("web-" + std::to_string(::getpid()) + "-" + std::to_string(++Count()));
        fs::remove_all(folder_.path);
        const fs::path root = folder_.path / "root";
        fs::create_directories(root);
        std::vector<std::string> args {"python3", VESK_TEST_SUPPORT_DIR "/https_server.py", root.string(),
                                       (folder_.path / "port").string()};
        if (tls) {
            const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                                     " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                     (folder_.path / "key.pem").string() + "' -out '" + CaFile() + "' >/dev/null 2>&1";
            // Without a certificate no child is started and port_ stays 0.
            if (std::system(make.c_str()) != 0)
                return;
            args.push_back(CaFile());
            args.push_back((folder_.path / "key.pem").string());
        }
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change between here and the
        // spawn.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
            // A failed spawn leaves pid_ unspecified; 0 tells the destructor there is no child.
            pid_ = 0;
            return;
        }
        TestSupport::Eventually([&] {
            // Opened anew on each try, as the file may be missing or still empty; the extraction
            // then fails and port_ stays 0.
            std::ifstream in(folder_.path / "port");
            return static_cast<bool>(in >> port_);
        });
    }
    ~WebServer()
    {
        // The check matters because kill with pid 0 signals the caller's whole process group.
        // Waiting afterwards reaps the child and ensures it has ended before its folder is
        // removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_.path, ignored);
    }
    // A copy would kill the same child and delete the same folder a second time.
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool IsUp() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const
    {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string CaFile() const { return (folder_.path / "cert.pem").string(); }
    // A file of the served folder (name as in the request path, without the leading "/").
    void Put(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = folder_.path / "root" / name;
        // Lets a name contain folders: a/b.txt creates root/a first.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void Remove(const std::string& name) const
    {
        std::error_code ignored;
        std::filesystem::remove(folder_.path / "root" / name, ignored);
    }
    // The request paths served so far, in order.
    std::vector<std::string> Requests() const
    {
        // Read afresh on each call; while there is no log the list is empty.
        std::ifstream in(folder_.path / "root" / "requests.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    static int& Count()
    {
        static int count = 0;
        return count;
    }

    struct {
        std::filesystem::path path;
    } folder_;
    bool tls_;
    pid_t pid_ = 0;
    int port_ = 0;
};

} // namespace Testing
