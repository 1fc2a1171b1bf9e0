#pragma once

// The built vantric-sim run as a person runs it, in a fresh folder of the test's:
// its exit status and what it printed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace sim_test {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class SimProcess : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantric-sim-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path write(const std::string& name, const std::string& text) {
        fs::path path = m_dir / name;
        if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs the binary in the test's folder, its standard input from `input` if given.
    Outcome sim(const std::vector<std::string>& arguments, const std::string& input = "") {
        std::string command = "cd " + quoted(m_dir.string()) + " && " + quoted(VANTRIC_SIM_BINARY);
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command += " >stdout.txt 2>stderr.txt";
        if (!input.empty()) command += " <" + quoted(input);
        int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = read_file(m_dir / "stdout.txt");
        outcome.err = read_file(m_dir / "stderr.txt");
        return outcome;
    }

    fs::path m_dir;
};

}  // namespace sim_test
