// Runs the built packlead-sim and checks its outputs and its handling of bad arguments.
#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifndef PACKLEAD_SIM_PATH
#error "PACKLEAD_SIM_PATH must name the packlead-sim executable"
#endif
#ifndef PACKLEAD_SIM_HAS_PICTURES
#error "PACKLEAD_SIM_HAS_PICTURES must say whether packlead-sim-pictures is built (1 or 0)"
#endif

namespace {

// The exit code starts at -1, a value no test expects, so a result that was never filled in cannot
// pass for a finished run.
struct SimRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

std::string read_file(const std::string& path) { return Packlead::Testing::file_bytes(path); }

// std::getline drops the newline and gives no extra empty line after a final one: "a\nb\n" yields
// 2 lines and an empty text yields none. The line counts below rest on this. A missing last
// newline goes unnoticed here, so tests that care about it compare the raw text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The fields of a single run's summary line. The mean stays as the printed text, so that it can be
// compared digit for digit with the mean column of a batch row without being rounded a second
// time.
struct Summary {
    unsigned long seed = 0;
    long initial = 0, steps = 0, encounters = 0, applied = 0, current = 0, min = 0, max = 0, records = 0;
    std::string mean;
    bool extinct = false;
};

// Parses the summary line and accepts it only when it reads back exactly as the documented format.
std::optional<Summary> parse_summary(const std::string& text) {
    Summary s;
    char mean[64] = {};
    char extinct[8] = {};
    // All 11 conversions must succeed. The widths 63 and 7 leave one byte for the terminator in
    // each buffer. sscanf alone is too lenient, since it skips extra spaces and ignores what
    // follows the last field, which is why the line is printed again below.
    if (std::sscanf(text.c_str(),
                    "seed=%lu initial=%ld steps=%ld encounters=%ld applied=%ld current=%ld min=%ld max=%ld mean=%63s "
                    "records=%ld extinct=%7s",
                    &s.seed, &s.initial, &s.steps, &s.encounters, &s.applied, &s.current, &s.min, &s.max, mean,
                    &s.records, extinct) != 11)
        return std::nullopt;
    s.mean = mean;
    // Any word but "yes" becomes false and is printed back as "no", so an unexpected word fails
    // the comparison below instead of being taken for "no".
    s.extinct = std::string(extinct) == "yes";
    char line[512];
    // Printing the mean with %.6f checks its number of decimals: a mean given as 1.5 would come
    // back as 1.500000 and differ from the text.
    std::snprintf(line, sizeof line,
                  "seed=%lu initial=%ld steps=%ld encounters=%ld applied=%ld current=%ld min=%ld max=%ld mean=%.6f "
                  "records=%ld extinct=%s\n",
                  s.seed, s.initial, s.steps, s.encounters, s.applied, s.current, s.min, s.max, std::stod(s.mean),
                  s.records, s.extinct ? "yes" : "no");
    // The comparison covers the whole output with its newline, so a second line, doubled spaces,
    // leading zeros or a missing newline all give nullopt.
    if (text != line) return std::nullopt;
    return s;
}

// Gives each test a scratch folder and runs the simulator with its two output streams sent to
// files there. Tests name their own files through path(), and must not use the names "stdout" and
// "stderr", which run() takes for itself.
class SimTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Every call uses the same two capture files, so both are read into the result before
    // returning. Earlier results stay usable after a later call, but two calls must not overlap
    // within one test.
    SimRun run(const std::vector<std::string>& args) const {
        SimRun result;
        result.exit_code = Packlead::Testing::run_program(PACKLEAD_SIM_PATH, args, path("stdout"), path("stderr"));
        result.out = read_file(path("stdout"));
        result.err = read_file(path("stderr"));
        return result;
    }

    // A fresh folder of its own in the system's temporary folder for each test.
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

private:
    Packlead::Testing::ScratchFolder scratch{"packlead-sim-test-"};
    // Initialised from scratch, and members are initialised in the order of their declaration, so
    // this line has to stay below scratch.
    const std::string& dir_ = scratch.path();
};

// The second field is a text that the message must contain. It is often the option at fault, but
// can also be another telling part, such as "ambiguous" or "%u".
struct BadArguments {
    std::vector<std::string> args;
    std::string named;
};

// A usage error must leave standard output empty, put a single line on standard error and exit
// with 2. Each row breaks one rule, so a new option or limit is covered by adding a row.
TEST_F(SimTest, BadArgumentsGiveOneLineNamingTheArgumentAndExitCode2) {
    // Seeds end at 4294967295, the largest 32-bit unsigned value, and this holds for the last seed
    // of a batch too: seed 4294967295 with 2 runs, or seed 0 with 4294967297 runs, would both
    // reach 4294967296. After "--" even "--seed" is a plain argument and is reported in quotes.
    // "--hist" is a prefix of both --history and --history-png, hence ambiguous. A bad --seed is
    // reported even when --help follows it.
    const std::vector<BadArguments> cases = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"-x"}, "'-x'"},
        {{"--", "--seed", "5"}, "'--seed'"},
        {{"--help=yes"}, "--help"},
        {{"--hist", "h.csv"}, "ambiguous"},
        {{"--seed=x", "--help"}, "--seed"},
        {{"--seed"}, "--seed"},
        {{"--seed", "abc"}, "--seed"},
        {{"--seed", ""}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "99999999999999999999999"}, "--seed"},
        {{"--population", "-5"}, "--population"},
        {{"--population", "2147483648"}, "--population"},
        {{"--population", "2147483647"}, "--population"},
        {{"--population", "12e3"}, "--population"},
        {{"--encounters", "1x"}, "--encounters"},
        {{"--encounters", "-3"}, "--encounters"},
        {{"--seed", "1", "--trace"}, "--trace"},
        {{"--trace", "/nonexistent-folder/trace.csv"}, "--trace"},
        {{"--history", "/nonexistent-folder/history.csv"}, "--history"},
        // Batches.
        {{"--seed", "1", "--runs", "0"}, "--runs"},
        {{"--seed", "1", "--runs", "-2"}, "--runs"},
        {{"--seed", "1", "--runs", "x"}, "--runs"},
        {{"--runs", "3"}, "--seed"},
        {{"--seed", "4294967295", "--runs", "2"}, "4294967295"},
        {{"--seed", "0", "--runs", "4294967297"}, "--runs"},
        {{"--seed", "1", "--runs", "2", "--jobs", "0"}, "--jobs"},
        {{"--seed", "1", "--runs", "2", "--jobs", "-1"}, "--jobs"},
        {{"--seed", "1", "--jobs", "2"}, "--jobs"},
        {{"--seed", "1", "--runs-csv", "-"}, "--runs-csv"},
        {{"--seed", "1", "--runs", "2", "--trace", "-"}, "--trace"},
        {{"--seed", "1", "--runs", "2", "--history", "-"}, "--history"},
        {{"--seed", "1", "--runs", "2", "--runs-csv", "/nonexistent-folder/runs.csv"}, "--runs-csv"},
        // Pictures.
        {{"--seed", "1", "--runs", "2", "--history-png", "run.png"}, "%u"},
        {{"--seed", "1", "--runs", "2", "--history-png", "run-%u-%u.png"}, "%u"},
        {{"--history-png", "-"}, "--history-png"},
        {{"--history-png", ""}, "--history-png"},
        {{"--size", "10x10"}, "--size"},
        {{"--history-png", "p.png", "--size", "0x10"}, "--size"},
        {{"--history-png", "p.png", "--size", "10x8193"}, "--size"},
        {{"--history-png", "p.png", "--size", "10"}, "--size"},
        {{"--history-png", "p.png", "--size", "10x-5"}, "--size"},
        {{"--history-png", "p.png", "--size", "x10"}, "--size"},
        {{"--seed", "1", "--runs-png", "s.png"}, "--runs-png"},
        {{"--seed", "1", "--runs", "2", "--runs-png", "-"}, "--runs-png"},
        // Merges.
        {{"--merge"}, "--merge"},
        {{"shard.csv"}, "--merge"},
        {{"--merge", "--seed", "1", "s.csv"}, "--seed"},
        {{"--merge", "--runs", "3", "s.csv"}, "--seed"},
        {{"--merge", "--jobs", "3", "s.csv"}, "--jobs"},
        {{"--merge", "--population", "3", "s.csv"}, "--population"},
        {{"--merge", "--history-png", "h-%u.png", "s.csv"}, "--history-png"},
    };
    for (const auto& c : cases) {
        const SimRun r = run(c.args);
        // The label puts each argument in brackets, so that an empty argument or one with spaces
        // can still be told apart in a failure message.
        std::string label;
        for (const auto& a : c.args)
            label += "[" + a + "]";
        EXPECT_EQ(r.exit_code, 2) << label;
        EXPECT_TRUE(r.out.empty()) << label;
        // This must stop the test before the next check: for an empty text find() gives npos, and
        // size() - 1 wraps around to that same value, so the one-line check would pass on no
        // message at all.
        ASSERT_FALSE(r.err.empty()) << label;
        // The first newline has to be the last character, which proves both that the message is
        // one line and that the line is ended.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << label << ": " << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << label << ": " << r.err;
    }
}

// A picture file that cannot be written is found by packlead-sim-pictures, to which packlead-sim hands
// every call with --history-png. A build without that program (Windows, until the toolkit builds
// there) reports instead that it cannot start it.
TEST_F(SimTest, UnwritablePicturesAreArgumentErrorsOfThePictureProgram) {
    // One batch and one single run, as the file name takes a %u only in a batch. Both names are
    // well formed, so that the folder is the only thing wrong with them.
    const std::vector<std::vector<std::string>> cases = {
        {"--seed", "1", "--runs", "2", "--history-png", "/nonexistent-folder/%u.png"},
        {"--history-png", "/nonexistent-folder/run.png"},
    };
    for (const auto& args : cases) {
        const SimRun r = run(args);
        std::string label;
        for (const auto& a : args)
            label += "[" + a + "]";
        EXPECT_TRUE(r.out.empty()) << label;
        ASSERT_FALSE(r.err.empty()) << label;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << label << ": " << r.err;
        EXPECT_NE(r.err.find("--history-png"), std::string::npos) << label << ": " << r.err;
        // The macro is 1 or 0 and is tested in a plain if, so both branches are compiled in every
        // build. With the picture program the bad path is an argument error, 2; without it the
        // failure to start that program is 1, and the message has to name the program as well as
        // the option.
        if (PACKLEAD_SIM_HAS_PICTURES) {
            EXPECT_EQ(r.exit_code, 2) << label;
        } else {
            EXPECT_EQ(r.exit_code, 1) << label;
            EXPECT_NE(r.err.find("packlead-sim-pictures"), std::string::npos) << label << ": " << r.err;
        }
    }
}

// The two runs differ only in the names of their files, so a difference in any of the three
// outputs means that something besides the seed steers the run.
TEST_F(SimTest, SameSeedGivesTheSameBytes) {
    const std::vector<std::string> first = {"--seed", "77", "--trace", path("t1"), "--history", path("h1")};
    const std::vector<std::string> second = {"--seed", "77", "--trace", path("t2"), "--history", path("h2")};
    const SimRun a = run(first);
    const SimRun b = run(second);
    ASSERT_EQ(a.exit_code, 0) << a.err;
    ASSERT_EQ(b.exit_code, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    const std::string trace = read_file(path("t1"));
    EXPECT_EQ(trace, read_file(path("t2")));
    EXPECT_EQ(read_file(path("h1")), read_file(path("h2")));
    // Guards the comparisons above, which two empty traces would also pass.
    EXPECT_GT(trace.size(), 1000u);

    // The seed matters, and a reset to another population changes the run too.
    const SimRun other = run({"--seed", "78", "--encounters", "2000"});
    const SimRun same = run({"--seed", "77", "--encounters", "2000"});
    const SimRun reset = run({"--seed", "77", "--encounters", "2000", "--population", "39"});
    // The text is compared from the first space on, because the seed field in front of it differs
    // in any case and would hide two runs that are otherwise the same.
    EXPECT_NE(other.out.substr(other.out.find(' ')), same.out.substr(same.out.find(' ')));
    // A run without --population also starts with 39 dogs, as TinyRunsAndStandardOutput shows, so
    // the seed and initial fields agree here. The difference has to come from the later fields:
    // giving the option changes the run even when it names the default size.
    EXPECT_NE(reset.out, same.out);
}

// Without --seed the program picks a seed itself, so the test can't know it beforehand. It reads
// the seed from the summary and passes it back, and the second run must then print the same line,
// seed included.
TEST_F(SimTest, DefaultSeedIsPrintedAndReproducesTheRun) {
    const SimRun a = run({"--encounters", "3000"});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    const auto summary = parse_summary(a.out);
    ASSERT_TRUE(summary) << a.out;
    const SimRun b = run({"--encounters", "3000", "--seed", std::to_string(summary->seed)});
    EXPECT_EQ(a.out, b.out);
}

// Checks three views of one run against each other instead of against fixed numbers. No
// --encounters is given, so the run goes on until fewer than 2 dogs are left, and the summary's
// steps, applied and records must match what the two files hold.
TEST_F(SimTest, TraceHistoryAndSummaryAgree) {
    const SimRun r =
        run({"--seed", "1", "--population", "8", "--trace", path("trace.csv"), "--history", path("history.csv")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.err.empty());

    const auto summary = parse_summary(r.out);
    ASSERT_TRUE(summary) << r.out;
    EXPECT_EQ(summary->seed, 1u);
    EXPECT_EQ(summary->initial, 8);
    EXPECT_TRUE(summary->extinct);
    EXPECT_LT(summary->current, 2);
    EXPECT_LE(summary->applied, summary->encounters);
    // The step that finds too few dogs counts as a step but not as an encounter, so there is at
    // least one step more than there are encounters.
    EXPECT_GE(summary->steps, summary->encounters + 1);
    const long steps = summary->steps;
    const long applied = summary->applied;
    const long records = summary->records;

    const auto trace = lines_of(read_file(path("trace.csv")));
    // One row for each step, and one more for the header.
    ASSERT_EQ(trace.size(), static_cast<std::size_t>(steps) + 1);
    EXPECT_EQ(trace[0], "step,outcome,first_index,second_index,proposal,reply,population");
    long sevens = 0;
    for (std::size_t i = 1; i < trace.size(); ++i) {
        long step = 0;
        int outcome = 0, first = 0, second = 0, proposal = 0, reply = 0, population = 0, used = 0;
        // %n stores how many characters were read and is not counted in the result, hence 7 for
        // eight targets. Comparing that length with the row's shows that nothing follows the
        // seventh number.
        ASSERT_EQ(std::sscanf(trace[i].c_str(), "%ld,%d,%d,%d,%d,%d,%d%n", &step, &outcome, &first, &second, &proposal,
                              &reply, &population, &used),
                  7)
            << trace[i];
        ASSERT_EQ(static_cast<std::size_t>(used), trace[i].size()) << trace[i];
        // Steps count from 1 and the header sits at index 0, so a row's index is its step number.
        // A skipped or repeated step fails here.
        ASSERT_EQ(step, static_cast<long>(i));
        ASSERT_TRUE(outcome >= 0 && outcome <= 7 && outcome != 2) << trace[i];
        ASSERT_TRUE(proposal >= 0 && proposal <= 8 && reply >= 0 && reply <= 8) << trace[i];
        // The first index may equal the population column but not exceed it.
        ASSERT_LT(first, population + 1) << trace[i];
        if (outcome == 7) ++sevens;
    }
    // The run ends at the first step that finds fewer than 2 dogs.
    EXPECT_EQ(sevens, 1);
    long last_step = 0;
    int last_outcome = -1;
    ASSERT_EQ(std::sscanf(trace.back().c_str(), "%ld,%d", &last_step, &last_outcome), 2);
    EXPECT_EQ(last_outcome, 7);
    const auto history = lines_of(read_file(path("history.csv")));
    ASSERT_EQ(history.size(), static_cast<std::size_t>(records) + 1);
    EXPECT_EQ(history[0], "population,span,reason,first_step");
    // The spans must follow one another without gap or overlap, so each row's first step is 1 plus
    // the sum of all spans before it. With spans of 5 and 3, for example, the rows would start at
    // 1 and 6, and a third at 9.
    long next_first = 1;
    long span_total = 0;
    for (std::size_t i = 1; i < history.size(); ++i) {
        long population = 0, span = 0, reason = 0, first_step = 0;
        int used = 0;
        ASSERT_EQ(std::sscanf(history[i].c_str(), "%ld,%ld,%ld,%ld%n", &population, &span, &reason, &first_step, &used),
                  4)
            << history[i];
        ASSERT_EQ(static_cast<std::size_t>(used), history[i].size()) << history[i];
        EXPECT_EQ(first_step, next_first) << history[i];
        EXPECT_GE(span, 1) << history[i];
        next_first += span;
        span_total += span;
    }
    // The spans add up to the applied encounters, not to the steps of the trace, so first_step in
    // the history counts applied encounters and can't be used to look up a row of the trace.
    EXPECT_EQ(span_total, applied);
}

// Small enough for the exact output to be written out. With "-" for both files the order on
// standard output is the trace, the history and then the summary. A single dog is already too few,
// so the only step is an outcome 7 and the history has just its header.
TEST_F(SimTest, TinyRunsAndStandardOutput) {
    const SimRun one = run({"--seed", "1", "--population", "1", "--trace", "-", "--history", "-"});
    ASSERT_EQ(one.exit_code, 0) << one.err;
    EXPECT_EQ(one.out,
              "step,outcome,first_index,second_index,proposal,reply,population\n"
              "1,7,0,0,0,0,1\n"
              "population,span,reason,first_step\n"
              "seed=1 initial=1 steps=1 encounters=0 applied=0 current=1 min=1 max=1 mean=1.000000 records=0 "
              "extinct=yes\n");

    // With a limit of 0 nothing is stepped: the minimum, maximum and mean are all the starting
    // population, and the run does not count as extinct.
    const SimRun none = run({"--seed", "1", "--encounters", "0"});
    EXPECT_EQ(none.out,
              "seed=1 initial=39 steps=0 encounters=0 applied=0 current=39 min=39 max=39 mean=39.000000 "
              "records=0 extinct=no\n");

    // With --encounters, an extinct model is still stepped the full number of times.
    const SimRun extinct = run({"--seed", "1", "--population", "1", "--encounters", "3", "--trace", "-"});
    EXPECT_EQ(extinct.out,
              "step,outcome,first_index,second_index,proposal,reply,population\n"
              "1,7,0,0,0,0,1\n"
              "2,7,0,0,0,0,1\n"
              "3,7,0,0,0,0,1\n"
              "seed=1 initial=1 steps=3 encounters=0 applied=0 current=1 min=1 max=1 mean=1.000000 records=0 "
              "extinct=yes\n");

    const SimRun two = run({"--seed=3", "--encounters=2", "--trace=-"});
    const auto lines = lines_of(two.out);
    // The header, two steps and the summary.
    ASSERT_EQ(lines.size(), 4u);
    // rfind with position 0 can only match at the start, so this checks a prefix. The text stops
    // at "current=", which leaves the fields after it open. Of the 2 encounters 1 is applied, so
    // the two counts are told apart here.
    EXPECT_EQ(lines[3].rfind("seed=3 initial=39 steps=2 encounters=2 applied=1 current=", 0), 0u) << lines[3];
}

// Seeds 2 to 13 with 3 dogs and a cut at 100000 encounters: runs that die out early, one at 43
// encounters, and runs that are cut.
const std::vector<std::string> small_batch = {"--seed",       "2", "--runs",       "12",
                                              "--population", "3", "--encounters", "100000"};

// Jobs may finish their runs in any order, yet rows and summary must come out byte for byte the
// same. 16 jobs are more than the 12 runs, which covers jobs with nothing to do.
TEST_F(SimTest, BatchCsvIsTheSameWhateverTheNumberOfJobs) {
    std::vector<std::string> csv_files;
    std::string summary;
    for (const char* jobs : {"1", "4", "16"}) {
        std::vector<std::string> args = small_batch;
        // Each number of jobs writes a file of its own, since all three are compared after the
        // loop.
        csv_files.push_back(path(std::string("runs-") + jobs + ".csv"));
        args.insert(args.end(), {"--jobs", jobs, "--runs-csv", csv_files.back()});
        const SimRun r = run(args);
        ASSERT_EQ(r.exit_code, 0) << jobs << ": " << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        // The first pass sets the reference, and the later ones are compared with it.
        if (summary.empty()) summary = r.out;
        EXPECT_EQ(r.out, summary) << jobs;
    }
    EXPECT_EQ(summary.rfind("runs=12 extinct=", 0), 0u) << summary;
    const std::string csv = read_file(csv_files[0]);
    EXPECT_EQ(read_file(csv_files[1]), csv);
    EXPECT_EQ(read_file(csv_files[2]), csv);

    // One row per seed in seed order, each with the values of that seed's single run.
    const auto rows = lines_of(csv);
    // The header and 12 runs.
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0], "seed,steps,encounters,extinct,min,max,mean,records,initial,encounter_limit");
    // The batch starts at seed 2 and its first row is at index 1, so row i belongs to seed i + 1.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].substr(0, rows[i].find(',')), std::to_string(i + 1)) << rows[i];
    // Rows 4 and 5 belong to seeds 5 and 6. Each seed is run again alone with the same population
    // and limit, so a state carried over from one run of a batch to the next would show as a
    // difference.
    for (const int row : {4, 5}) {  // seed 5 dies out, seed 6 is cut
        const SimRun single = run({"--seed", std::to_string(row + 1), "--population", "3", "--encounters", "100000"});
        const auto s = parse_summary(single.out);
        ASSERT_TRUE(s) << single.out;
        // Builds the row from the single run's summary. The columns have an order of their own,
        // with extinct before the minimum and the starting population near the end, and the last
        // one is the limit given on the command line, which the summary line does not hold.
        EXPECT_EQ(rows[static_cast<std::size_t>(row)],
                  std::to_string(s->seed) + "," + std::to_string(s->steps) + "," + std::to_string(s->encounters) + "," +
                      (s->extinct ? "yes" : "no") + "," + std::to_string(s->min) + "," + std::to_string(s->max) + "," +
                      s->mean + "," + std::to_string(s->records) + "," + std::to_string(s->initial) + ",100000");
    }

    // To standard output: the rows, then the summary line.
    std::vector<std::string> args = small_batch;
    args.insert(args.end(), {"--runs-csv", "-"});
    // No --jobs is given here, so the default number of jobs has to give the same bytes too.
    EXPECT_EQ(run(args).out, csv + summary);
}

// A quantile is a value that occurs in the sorted list, taken at rank ceil(p * n) counted from 1,
// without interpolation. For n = 5 the ranks are ceil(1.25) = 2, ceil(2.5) = 3, ceil(3.75) = 4 and
// ceil(4.5) = 5. A run that was cut enters with the limit, 100000, and is left out of the extinct
// count. The first mean is 245597 / 5 = 49119.4.
TEST_F(SimTest, BatchSummaryTakesTheQuantilesAtTheRankCeilingOfPTimesN) {
    struct Row {
        std::vector<std::string> args;
        std::string summary;
    };
    // Encounters of the seeds 2 to 8 with 3 dogs, cut at 100000 (hand-checked from the single runs):
    // 56235, 64941, 100000 (cut), 24378, 43, 100000 (cut), 100000 (cut).
    const std::vector<Row> rows = {
        // Sorted 43 24378 56235 64941 100000; ranks 2, 3, 4 and 5 of 5.
        {{"--seed", "2", "--runs", "5", "--population", "3", "--encounters", "100000"},
         "runs=5 extinct=4 min=43 q1=24378 median=56235 q3=64941 p90=100000 max=100000 mean=49119.400000\n"},
        // Sorted 43 24378 56235 64941 100000 100000 100000; ranks 2, 4, 6 and 7 of 7; 445597 / 7.
        {{"--seed", "2", "--runs", "7", "--population", "3", "--encounters", "100000", "--jobs", "3"},
         "runs=7 extinct=4 min=43 q1=24378 median=64941 q3=100000 p90=100000 max=100000 mean=63656.714286\n"},
        // One run: every statistic is its value.
        {{"--seed", "6", "--runs", "1", "--population", "3", "--encounters", "100000"},
         "runs=1 extinct=1 min=43 q1=43 median=43 q3=43 p90=43 max=43 mean=43.000000\n"},
    };
    for (const Row& row : rows) {
        const SimRun r = run(row.args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, row.summary);
    }
}

// The usage line must be the very start of the output, while the options are looked for anywhere,
// so their order and descriptions can change without touching this test.
TEST_F(SimTest, HelpListsTheOptions) {
    const SimRun r = run({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind("Usage: packlead-sim [OPTION]... [SHARD.csv]...\n", 0), 0u) << r.out;
    for (const char* option :
         {"--seed", "--population", "--encounters", "--trace", "--history", "--history-png", "--size", "--runs",
          "--jobs", "--runs-csv", "--runs-png", "--merge", "-h, --help", "-V, --version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    const SimRun short_option = run({"-h"});
    EXPECT_EQ(short_option.exit_code, 0);
    EXPECT_EQ(short_option.out, r.out);
}

// The version line, then the copyright and the licence; -V is --version.
TEST_F(SimTest, VersionNamesTheCopyrightAndTheLicence) {
    const SimRun r = run({"--version"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind("packlead-sim ", 0), 0u) << lines[0];
    // "packlead-sim " is 13 characters long, so the search starts right behind it: the version has
    // to be a single word.
    EXPECT_EQ(lines[0].find(' ', 13), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Copyright 2026 the Packlead developers");
    EXPECT_EQ(lines[2], "License: MIT <https://opensource.org/licenses/MIT>");
    // The added seed must not start a run: the output stays the three version lines, with no
    // summary.
    const SimRun short_option = run({"-V", "--seed=3"});
    EXPECT_EQ(short_option.exit_code, 0);
    EXPECT_EQ(short_option.out, r.out);
}

// A value after "=" or as the next argument, a unique prefix of an option's name: the same run.
TEST_F(SimTest, EveryWayOfGivingAnOptionGivesTheSameRun) {
    const SimRun spaced = run({"--seed", "5", "--encounters", "100"});
    ASSERT_EQ(spaced.exit_code, 0) << spaced.err;
    // The second set swaps the order of the options, and the third shortens their names, once
    // joined to the value with "=" and once with the value as the next argument.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--seed=5", "--encounters=100"}, {"--encounters=100", "--seed", "5"}, {"--se=5", "--enc", "100"}}) {
        const SimRun r = run(args);
        EXPECT_EQ(r.exit_code, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.out, spaced.out) << args[0];
    }
}

// The help or the version that cannot be written is exit code 1, with a message on standard error.
TEST_F(SimTest, AFailedWriteOfTheHelpOrTheVersionIsExitCode1) {
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full";
#else
    for (const char* option : {"--help", "--version"}) {
        // Calls run_program directly, because run() would send standard output to a file in the
        // scratch folder. /dev/full accepts being opened and fails each write for lack of space,
        // so the program must notice the failed write itself to return 1.
        const int exit_code = Packlead::Testing::run_program(PACKLEAD_SIM_PATH, {option}, "/dev/full", path("stderr"));
        EXPECT_EQ(exit_code, 1) << option;
        // Only the start is compared, as the reason given by the system follows the colon.
        EXPECT_EQ(read_file(path("stderr")).rfind("packlead-sim: cannot write standard output: ", 0), 0u) << option;
    }
#endif
}

namespace fs = std::filesystem;

// A path from a UTF-8 name, which std::filesystem would read in the ANSI code page on Windows.
fs::path u8_path(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

// Opens the file through u8_path so that the name is taken as UTF-8 on every system, and in binary
// mode so that no line ending is changed. A file that cannot be opened gives an empty string,
// which then fails the comparison with known content.
std::string u8_bytes(const std::string& name) {
    std::ifstream in(u8_path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The names in a folder, in UTF-8 and sorted.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(u8_path(folder))) {
        // Goes through u8string() because string() would convert to the system's own encoding on
        // Windows.
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // A directory iterator promises no order, so the names are sorted by their bytes to make them
    // comparable with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Folders and files named in other scripts than Latin, with diacritics and outside the BMP: every file
// the simulator writes or reads there (the trace, the history, a batch's rows, a merge's shards and its
// joined rows, a picture), written under its temporary name and renamed, holds the same bytes as
// under an ASCII name, and nothing else is left beside it.
TEST_F(SimTest, FilesNamedInAnyScriptAreWrittenAndReadByThoseNames) {
    const std::vector<std::string> folders = {"J\u00fcrgen", "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",
                                              "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430",
                                              "\u65e5\u672c\u8a9e", "\U0001f415 dogs"};
    // The name starts with an ASCII letter, whose byte is below those of the Cyrillic history
    // name. The trace therefore sorts first, as the list expected from names_in below assumes.
    const std::string trace_name = "d\u00f6g-\u00fc-\u65e5\u672c.csv";
    const std::string history_name = "\u0438\u0441\u0442\u043e\u0440\u0438\u044f.csv";
    const SimRun plain =
        run({"--seed", "42", "--population", "8", "--trace", path("trace.csv"), "--history", path("history.csv")});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    const std::string trace = read_file(path("trace.csv"));
    // Makes sure there is real content to compare, since an empty reference would also match files
    // that were never written.
    ASSERT_GT(trace.size(), 100u);
    for (const std::string& folder : folders) {
        ASSERT_TRUE(fs::create_directory(u8_path(path(folder)))) << folder;
        const std::string inside = path(folder) + "/";
        const SimRun r = run(
            {"--seed", "42", "--population", "8", "--trace", inside + trace_name, "--history", inside + history_name});
        EXPECT_EQ(r.exit_code, 0) << folder << ": " << r.err;
        EXPECT_EQ(r.err, "") << folder;
        EXPECT_EQ(r.out, plain.out) << folder;
        EXPECT_EQ(u8_bytes(inside + trace_name), trace) << folder;
        EXPECT_EQ(u8_bytes(inside + history_name), read_file(path("history.csv"))) << folder;
        // Comparing the full list shows more than that both files exist: a temporary file left
        // behind would be an extra entry.
        EXPECT_EQ(names_in(path(folder)), (std::vector<std::string>{trace_name, history_name})) << folder;
    }

    // A batch in two shards with such names, and their merge, against one batch under ASCII names.
    const std::string shards = path(folders[3]) + "/";
    const std::vector<std::string> shard_names = {shards + "\u03b1-0.csv", shards + "\U0001f415-1.csv"};
    // Seeds 20 to 25 in one batch, the reference for the merge.
    const SimRun whole = run({"--seed", "20", "--runs", "6", "--jobs", "2", "--runs-csv", path("whole.csv")});
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    for (int k = 0; k < 2; ++k) {
        // Shard 0 covers seeds 20 to 22 and shard 1 seeds 23 to 25, so together they hold each
        // seed of the whole batch once.
        const SimRun shard = run({"--seed", std::to_string(20 + 3 * k), "--runs", "3", "--jobs", "2", "--runs-csv",
                                  shard_names[static_cast<std::size_t>(k)]});
        ASSERT_EQ(shard.exit_code, 0) << shard.err;
    }
    const std::string joined = path(folders[4]) + "/\u00e9t\u00e9 \u0436 \u6f22.csv";
    // The shards are given in reverse, so the merge has to put the rows into seed order by itself
    // to match the whole batch, both in the joined file and in the summary.
    const SimRun merged = run({"--merge", "--runs-csv", joined, shard_names[1], shard_names[0]});
    EXPECT_EQ(merged.exit_code, 0) << merged.err;
    EXPECT_EQ(merged.out, whole.out);
    EXPECT_EQ(u8_bytes(joined), read_file(path("whole.csv")));

    // A picture, drawn by packlead-sim-pictures from the same arguments, with the size's "x" as the
    // multiplication sign.
    if (PACKLEAD_SIM_HAS_PICTURES) {
        const std::string picture =
            path(folders[2]) + "/\u043a\u0430\u0440\u0442\u0438\u043d\u043a\u0430 \U0001f5bc.png";
        const SimRun drawn =
            run({"--seed", "5", "--encounters", "3000", "--history-png", picture, "--size", "200\u00d760"});
        EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
        // The first eight bytes of every PNG file. The drawing itself is not checked here.
        EXPECT_EQ(u8_bytes(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
        // The trace and the history from the loop above and the new picture, with no temporary
        // file beside them.
        EXPECT_EQ(names_in(path(folders[2])).size(), 3u);
    }
}

// A message shows an argument as given, in one place's way on every system: on one line, with
// control characters escaped, cut when long; letters of any script as they are. The exit code stays.
TEST_F(SimTest, MessagesShowArgumentsEscapedAndCut) {
    // Far longer than a message shows: the expected text keeps the first 40 and the last 20
    // characters with "..." between them.
    const std::string nines(20000, '9');
    // Exit code 2 is the default, and every case below keeps it.
    struct Case {
        std::vector<std::string> args;
        std::string message;  // after "packlead-sim: "
        int exit_code = 2;
    };
    std::vector<Case> cases = {
        {{"--seed", "\uff15"}, "--seed: '\uff15' is not a number"},
        {{"--seed", "a\nb"}, "--seed: 'a\\nb' is not a number"},
        {{"--seed", "\x1b[2J"}, "--seed: '\\x1b[2J' is not a number"},
        {{"--population", nines},
         "--population: '" + std::string(40, '9') + "..." + std::string(20, '9') +
             "' is out of range (0 to 2147483647)"},
        {{"--history-png", "p.png", "--size", "1000\u00d7\t300"},
         "--size: '1000\u00d7\\t300' is not a size (WxH, as in 1000x300)"},
        {{"--history-png", "p.png", "--size", "0\u00d7300"},
         "--size: '0\u00d7300' is out of range (1 to 8192 pixels each way)"},
        {{"stray\r\nline"}, "unexpected argument 'stray\\r\\nline' (shard files are for --merge)"},
        {{"--seed", "1", "--runs", "2", "--history-png", "\u65e5\u672c-%u-%u.png"},
         "--history-png: with --runs the file name needs exactly one %u for the seed, '\u65e5\u672c-%u-%u.png' has 2"},
        {{"--trace", "nowhere-J\u00fcrgen/\u65e5\u672c.csv"},
         "--trace: cannot open 'nowhere-J\u00fcrgen/\u65e5\u672c.csv' for writing: No such file or directory"},
        {{"--merge", "nowhere/\u0448\u0430\u0440\u0434-\U0001f600.csv"},
         "--merge: cannot open 'nowhere/\u0448\u0430\u0440\u0434-\U0001f600.csv': No such file or directory"},
        {{"--merge", "nowhere/" + std::string(70, 'x') + "/shard-17.csv"},
         "--merge: cannot open 'nowhere/" + std::string(32, 'x') + "..." + std::string(7, 'x') +
             "/shard-17.csv': No such file or directory"},
        {{"--bogus-\u00f6\x1b"}, "unknown option '--bogus-\u00f6\\x1b' (try 'packlead-sim --help')"},
    };
#ifndef _WIN32
    // Bytes that are not UTF-8, which only a POSIX system passes to a program.
    cases.push_back({{"--seed", "\xff\xfe"}, "--seed: '\\xff\\xfe' is not a number"});
    // Only the bytes that do not form UTF-8 are escaped. \xe9 would begin a longer sequence, but
    // neither "t" nor "." can continue it, so both \xe9 bytes are escaped and the letters around
    // them stay readable.
    cases.push_back({{"--trace", "nowhere/\xe9t\xe9.csv"},
                     "--trace: cannot open 'nowhere/\\xe9t\\xe9.csv' for writing: No such file or directory"});
#endif
    for (const Case& c : cases) {
        const SimRun r = run(c.args);
        // Shortened so that the argument of 20000 digits does not flood the log on a failure.
        const std::string label = c.args.back().substr(0, 30);
        EXPECT_EQ(r.exit_code, c.exit_code) << label;
        EXPECT_EQ(r.out, "") << label;
        // Compares the whole text, so the prefix, the single line and its newline are all checked
        // at once.
        EXPECT_EQ(r.err, "packlead-sim: " + c.message + "\n") << label;
    }
}

}  // namespace
