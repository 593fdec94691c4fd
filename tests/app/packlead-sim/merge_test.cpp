// packlead-sim --merge against one batch over the same seeds: the same bytes from shards in any order,
// and a one-line refusal (exit code 2, nothing written) for every way shards can fail to make up one
// batch.
#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef PACKLEAD_SIM_PATH
#error "PACKLEAD_SIM_PATH must name the packlead-sim executable"
#endif
#ifndef PACKLEAD_SIM_HAS_PICTURES
#error "PACKLEAD_SIM_HAS_PICTURES must say whether packlead-sim-pictures is built (1 or 0)"
#endif

namespace {

using Packlead::Testing::file_bytes;

// One finished run of the program. The two texts are copies read from files that the next run
// reuses, so a result stays valid after later runs. The exit code is -1 until run() fills it in.
struct SimRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Small, quick runs: 3 dogs, cut at 20000 encounters; the seeds 10 to 29 in four shards of five.
const std::vector<std::string> settings = {"--population", "3", "--encounters", "20000"};

// The shards and the whole batch are made once and shared by the tests below, so a test must leave
// shard-0.csv to shard-3.csv and whole.csv as they are and write under other names.
class MergeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Comes before any batch, since path() goes through this pointer.
        folder = new Packlead::Testing::ScratchFolder("packlead-merge-test-");
        // k = 0 gives the seeds 10 to 14, k = 1 gives 15 to 19, and k = 3 ends at 29, so the
        // shards together cover the range of the whole batch with no gap or overlap.
        for (int k = 0; k < 4; ++k)
            batch(10 + 5 * k, 5, "shard-" + std::to_string(k) + ".csv");
        whole = batch(10, 20, "whole.csv");
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    // Usable only between the suite's set-up and tear-down, while the folder exists.
    static std::string path(const std::string& name) { return folder->file(name); }

    // Both output files have fixed names, so runs must follow one another, and each is read back
    // before the next starts.
    static SimRun run(const std::vector<std::string>& args) {
        SimRun r;
        r.exit_code = Packlead::Testing::run_program(PACKLEAD_SIM_PATH, args, path("stdout"), path("stderr"));
        r.out = file_bytes(path("stdout"));
        r.err = file_bytes(path("stderr"));
        return r;
    }

    // Runs the seeds first .. first + runs - 1 into the file `name`; returns the summary line.
    static std::string batch(int first, int runs, const std::string& name, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--seed", std::to_string(first), "--runs",  std::to_string(runs), "--jobs",
                                         "2",      "--runs-csv",          path(name)};
        args.insert(args.end(), settings.begin(), settings.end());
        // The extra options follow the common settings, so with "--population 3" and then
        // "--population 4" on one command line the later value is the one the refusal test counts
        // on.
        args.insert(args.end(), extra.begin(), extra.end());
        const SimRun r = run(args);
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }

    // Binary mode keeps Windows from turning a line end into two bytes. The temporary stream
    // closes at the end of the statement, so the file is complete before a run reads it.
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    static inline Packlead::Testing::ScratchFolder* folder = nullptr;
    // The summary line of the batch over the seeds 10 to 29; its rows are in whole.csv.
    static inline std::string whole;
};

TEST_F(MergeTest, ShardsInAnyOrderGiveTheBytesOfOneBatch) {
    const std::vector<std::vector<std::string>> orders = {
        {"shard-0.csv", "shard-1.csv", "shard-2.csv", "shard-3.csv"},
        {"shard-3.csv", "shard-1.csv", "shard-0.csv", "shard-2.csv"},
    };
    for (const auto& order : orders) {
        // With --merge, the seed and the number of runs state which range the shards must cover,
        // here 10 to 29.
        std::vector<std::string> args = {"--merge", "--seed", "10", "--runs", "20", "--runs-csv", path("joined.csv")};
        for (const auto& shard : order)
            args.push_back(path(shard));
        const SimRun r = run(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, whole);
        EXPECT_EQ(file_bytes(path("joined.csv")), file_bytes(path("whole.csv")));
    }
    // Without a range to check, and with the rows on standard output before the summary line.
    const SimRun r = run({"--merge", "--runs-csv", "-", path("shard-2.csv"), path("shard-0.csv"), path("shard-1.csv"),
                          path("shard-3.csv")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, file_bytes(path("whole.csv")) + whole);
    // The survival picture of the merge is the batch's own, to the byte.
    if (PACKLEAD_SIM_HAS_PICTURES) {
        // This batch draws its picture straight from its own runs, with no CSV file in between.
        std::vector<std::string> args = settings;
        args.insert(args.end(), {"--seed", "10", "--runs", "20", "--runs-png", path("batch.png")});
        ASSERT_EQ(run(args).exit_code, 0);
        const SimRun merged = run({"--merge", "--runs-png", path("merge.png"), path("shard-3.csv"), path("shard-2.csv"),
                                   path("shard-1.csv"), path("shard-0.csv")});
        ASSERT_EQ(merged.exit_code, 0) << merged.err;
        EXPECT_EQ(merged.out, whole);
        const std::string picture = file_bytes(path("batch.png"));
        // Bytes 1 to 3 of a PNG file's signature; without this check, two equal files that are no
        // pictures would pass the comparison.
        EXPECT_EQ(picture.substr(1, 3), "PNG");
        EXPECT_EQ(file_bytes(path("merge.png")), picture);
    }
    // One shard alone is a batch too.
    EXPECT_EQ(run({"--merge", path("shard-1.csv")}).out, batch(15, 5, "again.csv"));
}

struct Refusal {
    std::string label;
    std::vector<std::string> files;  // in the scratch folder
    std::vector<std::string> range;  // --seed and --runs, or nothing
    std::vector<std::string> named;  // what the message must name
};

TEST_F(MergeTest, ShardsThatAreNotOneBatchAreRefusedOnOneLineAndNothingIsWritten) {
    const std::string shard1 = file_bytes(path("shard-1.csv"));  // seeds 15 to 19
    const std::string header = shard1.substr(0, shard1.find('\n') + 1);
    std::vector<std::string> rows;  // of shard 1, each with its line end
    // Each step takes the text up to and including the next line end. The last row has its line
    // end too, so the loop stops exactly at the end of the file.
    for (std::size_t at = header.size(); at < shard1.size();) {
        const std::size_t end = shard1.find('\n', at) + 1;
        rows.push_back(shard1.substr(at, end - at));
        at = end;
    }
    // Stops the test here if a row is lacking, as the files below index rows up to 4.
    ASSERT_EQ(rows.size(), 5u);
    write("bad-header.csv", "seed,steps\n" + rows[0]);
    write("old-header.csv", "seed,steps,encounters,extinct,min,max,mean,records\n0,1,1,yes,1,2,1.500000,1\n");
    write("empty.csv", "");
    write("header-only.csv", header);
    // The seeds 15, 16, 16, 17: a repeat directly after its first row, reported differently from
    // the 15, 16, 17, 16 of the next file.
    write("repeated.csv", header + rows[0] + rows[1] + rows[1] + rows[2]);
    write("out-of-order.csv", header + rows[0] + rows[1] + rows[2] + rows[1]);
    write("gap-inside.csv", header + rows[0] + rows[1] + rows[4]);
    // Only the last line end is gone, yet seed 19 must not count: a row without its end could have
    // lost digits and still read as a number.
    write("cut-short.csv", shard1.substr(0, shard1.size() - 1));
    write("cut-mid-row.csv", header + rows[0] + rows[1].substr(0, 9));
    write("not-a-row.csv", header + rows[0] + "16,1,2,maybe,1,2,1.0,3,3,20000\n");
    // Seeds 15 to 19 run with a population of 4 instead of 3, and with another encounter limit.
    batch(15, 5, "other-population.csv", {"--population", "4"});
    batch(15, 5, "other-limit.csv", {"--encounters", "30000"});
    // The same bytes under another name, so the refusal must come from the overlapping seeds and
    // not from the file's name.
    std::filesystem::copy_file(path("shard-1.csv"), path("copy-of-1.csv"),
                               std::filesystem::copy_options::overwrite_existing);
    // Shares 12 to 14 with shard 0 and 15 to 16 with shard 1; the overlap case expects the first
    // of these to be named.
    batch(12, 5, "seeds-12-to-16.csv");

    // A range is a first seed and a count: 10 and 15 ask for 10 to 24, of which shards 0 and 1
    // lack 20 to 24; 11 and 9 ask for 11 to 19, which leaves seed 10 over; 13 and 7 ask for 13 to
    // 19, of which shard 1 lacks 13 and 14.
    const std::vector<Refusal> cases = {
        {"header", {"shard-0.csv", "bad-header.csv"}, {}, {"bad-header.csv", "header"}},
        {"an older file without the settings", {"old-header.csv"}, {}, {"old-header.csv", "settings"}},
        {"empty", {"empty.csv"}, {}, {"empty.csv", "empty"}},
        {"no rows", {"header-only.csv"}, {}, {"header-only.csv", "no runs"}},
        {"seed repeated", {"repeated.csv"}, {}, {"repeated.csv", "seed 16 again"}},
        {"out of order", {"out-of-order.csv"}, {}, {"out-of-order.csv", "seed 16 out of order"}},
        {"missing inside", {"gap-inside.csv"}, {}, {"gap-inside.csv", "seeds 17 and 18 missing"}},
        {"last line end missing", {"cut-short.csv"}, {}, {"cut-short.csv", "cut short", "after seed 18"}},
        {"cut inside a row", {"cut-mid-row.csv"}, {}, {"cut-mid-row.csv", "cut short", "after seed 15"}},
        {"not a row", {"not-a-row.csv"}, {}, {"not-a-row.csv", "line 3"}},
        {"gap between shards",
         {"shard-0.csv", "shard-2.csv"},
         {},
         {"seeds 15 to 19 missing", "shard-0.csv", "shard-2.csv"}},
        {"overlap",
         {"shard-0.csv", "seeds-12-to-16.csv", "shard-1.csv"},
         {},
         {"overlap", "seeds-12-to-16.csv", "seeds 12 to 14"}},
        {"same file twice", {"shard-0.csv", "shard-0.csv"}, {}, {"same file", "shard-0.csv"}},
        {"a copy is an overlap", {"shard-1.csv", "copy-of-1.csv"}, {}, {"overlap", "copy-of-1.csv", "seeds 15 to 19"}},
        {"other population",
         {"shard-0.csv", "other-population.csv"},
         {},
         {"other-population.csv", "population of 4", "shard-0.csv"}},
        {"other limit",
         {"shard-0.csv", "other-limit.csv"},
         {},
         {"other-limit.csv", "limit of 30000", "limit of 20000"}},
        {"range too long", {"shard-0.csv", "shard-1.csv"}, {"10", "15"}, {"seeds 20 to 24 missing"}},
        {"range starts later", {"shard-0.csv", "shard-1.csv"}, {"11", "9"}, {"seed 10 not asked for"}},
        {"range starts earlier", {"shard-1.csv"}, {"13", "7"}, {"seeds 13 and 14 missing"}},
        {"missing file", {"shard-0.csv", "no-such-file.csv"}, {}, {"no-such-file.csv"}},
    };
    for (const Refusal& c : cases) {
        // Clears what an earlier case may have left, so that the check at the end speaks of this
        // case alone; removing a file that is not there is no error.
        std::filesystem::remove(path("refused.csv"));
        std::vector<std::string> args = {"--merge", "--runs-csv", path("refused.csv")};
        if (!c.range.empty()) args.insert(args.end(), {"--seed", c.range[0], "--runs", c.range[1]});
        for (const auto& file : c.files)
            args.push_back(path(file));
        const SimRun r = run(args);
        EXPECT_EQ(r.exit_code, 2) << c.label << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.label;
        // Needed before the next check: for an empty message, find gives npos and size() - 1 wraps
        // to the same value, so the two would compare equal.
        ASSERT_FALSE(r.err.empty()) << c.label;
        // The first line end is also the last character, which makes the message exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.label << ": " << r.err;
        for (const auto& part : c.named)
            EXPECT_NE(r.err.find(part), std::string::npos) << c.label << ": '" << part << "' not in: " << r.err;
        EXPECT_FALSE(std::filesystem::exists(path("refused.csv"))) << c.label;
    }
}

}  // namespace
