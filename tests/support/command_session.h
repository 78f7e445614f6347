// A fresh simulated board, a journal file, and the commands loaded from
// their built modules: what every command test starts from.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board.h"
#include "board_environment.h"
#include "host.h"
#include "module.h"

class CommandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        fresh_board_library();
        // A journal of this test's own, never one another test process
        // (another copy of the suite, say) writes at the same time.
        std::string path = ::testing::TempDir() + "velkora_journal_XXXXXX";
        const int file = mkstemp(path.data());
        ASSERT_NE(file, -1) << "no temporary journal in " << ::testing::TempDir();
        close(file);
        journal_path_ = path;
        setenv("VELKORA_SIM_JOURNAL", journal_path_.c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("VELKORA_SIM_JOURNAL");
        if (!journal_path_.empty()) {
            std::remove(journal_path_.c_str());
        }
    }

    static mexhost::Module command(const char *module_path)
    {
        return mexhost::load_module(module_path);
    }

    std::vector<std::string> journal() const
    {
        std::vector<std::string> lines;
        std::ifstream in(journal_path_);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Journal lines without their results, for comparing call sequences.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> names;
        for (const std::string &line : journal()) {
            names.push_back(line.substr(0, line.find(' ')));
        }
        return names;
    }

    // Empties the journal but keeps the file, so that its name stays ours.
    void clear_journal() const { std::ofstream(journal_path_, std::ios::trunc); }

private:
    std::string journal_path_;
};
