// Runs the ordtool executable in a scratch directory and collects what it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct ToolRun {
    int exit = -1;
    std::string out;
    std::string err;
};

class OrdtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable string. dir is set only
        // after it succeeds; on failure TearDown has an empty path and removes nothing.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "puzzlebox-ordtool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    void WriteText(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // ordtool is started.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::string ReadText(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::uint8_t> ReadBytes(const std::string& name) const {
        const std::string text = ReadText(name);
        return {text.begin(), text.end()};
    }

    // Arguments are passed to the shell in single quotes; tests use plain names.
    ToolRun Run(const std::vector<std::string>& args) const {
        std::string command = std::string("'") + ORDTOOL_PATH + "'";
        for (const std::string& a : args)
            command += " '" + a + "'";
        // Each Run overwrites both files, so tests must not use the names stdout and stderr for
        // files of their own.
        command += " >'" + Path("stdout") + "' 2>'" + Path("stderr") + "'";
        const int status = std::system(command.c_str());
        ToolRun run;
        // system() gives a wait status, not the exit code itself; -1 marks a shell that did not
        // exit normally and matches none of the codes 0, 1 and 2.
        run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText("stdout");
        run.err = ReadText("stderr");
        return run;
    }

    std::string dir;
};
