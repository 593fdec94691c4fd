// packlead-sim's merge: reads each shard once, in large blocks, checking every row as it goes and
// keeping only what the statistics need (4 bytes a run); the joined file is then copied from the
// shards' own bytes, so that it is exactly what one batch over the whole range writes.

#include "app/packlead-sim/merge.h"

#include "app/packlead-sim/errors.h"
#include "app/packlead-sim/system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <new>
#include <string_view>
#include <system_error>

namespace Packlead::Sim {

namespace {

namespace fs = std::filesystem;

// The header of a runs CSV before its settings columns were added: such a shard cannot be checked.
constexpr std::string_view header_without_settings = "seed,steps,encounters,extinct,min,max,mean,records\n";

// The shortest row there is ("0,0,0,no,0,0,0.000000,0,0,\n"), for an upper bound on a file's rows.
constexpr std::uint64_t shortest_row = 26;

// A block is 4 MiB. Reading and joining use the same size, and a row may still be longer than a
// block, because read_shard gathers the pieces in `carry`.
constexpr std::size_t block_size = std::size_t(1) << 22;

// Marked noreturn because the callers go straight on, relying on the refused case being gone. The
// prefix is added here, so messages are passed without it.
[[noreturn]] void refuse(const std::string& message) { throw ArgumentError{"--merge: " + message}; }

std::string in_quotes(const std::string& path) { return CommandLine::quoted(path); }

// The shard must have been read to its end, since last_seed is set as the final step of
// read_shard.
std::string shard_text(const Shard& shard) {
    return in_quotes(shard.path) + " (" + seeds_text(shard.first_seed, shard.last_seed) + ")";
}

// An absent limit and a limit of 0 are different settings and read differently here.
std::string settings_text(std::int32_t initial, std::optional<std::uint64_t> limit) {
    return "an initial population of " + std::to_string(initial) + " and " +
           (limit ? "an encounter limit of " + std::to_string(*limit) : std::string("no encounter limit"));
}

// Reads a decimal number of at most `max` from `p`, which must be followed by `end_mark`; moves `p`
// past the mark. False when there is no such number.
template <class Number>
bool take_number(const char*& p, const char* end, char end_mark, std::uint64_t max, Number& value) {
    // Kept to recognise an empty field and to count digits.
    const char* start = p;
    std::uint64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        // `p - start` is the number of digits before this one, so a 21st digit is refused even
        // when the value is small because of leading zeros. With the seed's maximum, "4294967296,"
        // fails at its last digit.
        if (v > max || p - start >= 20) return false;
        ++p;
    }
    // Stopping at the end of the row counts as failure too, so a row that has lost its later
    // fields is not taken.
    if (p == start || p == end || *p != end_mark) return false;
    ++p;
    // Written on success alone; the caller's `max` has to fit Number, or the cast would drop bits.
    value = static_cast<Number>(v);
    return true;
}

// The fields of a row that the merge needs; the others are only checked for their form.
struct Row {
    // parse_row fills these as it goes, so after a false return some may already be set and the
    // row must not be used.
    std::uint32_t seed = 0;
    std::int32_t encounters = 0;
    bool extinct = false;
    std::int32_t initial = 0;
    std::optional<std::uint64_t> limit;
};

// Parses one row, without its line end: seed,steps,encounters,extinct,min,max,mean,records,initial,limit.
bool parse_row(const char* p, const char* end, Row& row) {
    constexpr std::uint64_t max_int = std::numeric_limits<std::int32_t>::max();
    constexpr std::uint64_t max_seed = std::numeric_limits<std::uint32_t>::max();
    constexpr std::uint64_t max_count = std::numeric_limits<std::uint64_t>::max() / 10;
    std::uint64_t count = 0;
    std::int32_t number = 0;
    // The order of the calls is the order of the columns: each call moves `p` past its comma, and
    // `||` stops at the first bad field. `count` receives the steps, which are not kept.
    if (!take_number(p, end, ',', max_seed, row.seed) || !take_number(p, end, ',', max_count, count) ||
        !take_number(p, end, ',', max_int, row.encounters))
        return false;
    // The length is checked before memcmp so that a short row is not compared beyond its end; the
    // comma is part of the match, so "yesterday," is no "yes".
    if (end - p >= 4 && std::memcmp(p, "yes,", 4) == 0) {
        row.extinct = true;
        p += 4;
    } else if (end - p >= 3 && std::memcmp(p, "no,", 3) == 0) {
        row.extinct = false;
        p += 3;
    } else {
        return false;
    }
    // Min and max go into `number` and are dropped. The mean is read as two whole numbers around
    // its point: "12.500000," gives 12 up to '.', then 500000 up to ','. The records follow, then
    // the initial population.
    if (!take_number(p, end, ',', max_int, number) || !take_number(p, end, ',', max_int, number) ||
        !take_number(p, end, '.', max_count, count) || !take_number(p, end, ',', max_count, count) ||
        !take_number(p, end, ',', max_count, count) || !take_number(p, end, ',', max_int, row.initial))
        return false;
    // Nothing after the last comma means that the run had no encounter limit. It is reset
    // explicitly so that `row` need not be fresh.
    if (p == end) {
        row.limit.reset();
        return true;
    }
    // The limit is the last field: digits up to the end of the row.
    if (end - p > 19) return false;
    // At most 19 digits get here, and 9999999999999999999 fits 64 bits, so the loop needs no
    // overflow check.
    std::uint64_t limit = 0;
    for (; p < end; ++p) {
        // Anything else ends the row as invalid, including a carriage return left before the line
        // end.
        if (*p < '0' || *p > '9') return false;
        limit = limit * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    row.limit = limit;
    return true;
}

// A file opened for reading in binary, closed when done.
struct ReadFile {
    // A failed open leaves `file` null; the users check it and choose the error to throw, as the
    // first reading and the joining report it differently.
    explicit ReadFile(const std::string& path) : file(System::open_file(path, "rb")) {}
    // Copying is barred because two owners would close the same file twice.
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    ~ReadFile() {
        if (file != nullptr) std::fclose(file);
    }
    std::FILE* file;
};

// Reads one shard, appending its runs' encounters to `batch`; returns the shard.
Shard read_shard(const std::string& path, MergedBatch& batch, std::vector<char>& block) {
    // The first shard read gives the settings that every row must have; the ones after name it.
    const Shard* settings_shard = batch.shards.empty() ? nullptr : &batch.shards.front();
    ReadFile in(path);
    if (in.file == nullptr) throw OpenError{"--merge: cannot open " + in_quotes(path) + ": " + std::strerror(errno)};
    Shard shard;
    shard.path = path;

    std::string carry;  // a row cut by the end of a block
    std::uint64_t line = 0;
    std::uint64_t offset = 0;  // of the block's first byte in the file
    bool header_done = false;
    std::string header;
    std::uint64_t rows = 0;
    // The seed the next row must have. It is 64 bits wide so that it can stand at 4294967296 after
    // the last possible seed; it means nothing while `rows` is 0.
    std::uint64_t next_seed = 0;
    // Names the line and, once a row has been accepted, the seed before it. It ends in refuse, so
    // code after a call is not reached.
    const auto fail_row = [&](const std::string& what) {
        refuse(in_quotes(path) + " line " + std::to_string(line) +
               (rows > 0 ? " (after " + seeds_text(next_seed - 1, next_seed - 1) + ")" : std::string()) + ": " + what);
    };
    // Takes one line without its line end. The pointers may lead into the block or into `carry`,
    // so whatever is kept must be copied here.
    const auto take_row = [&](const char* p, const char* end) {
        ++line;
        if (!header_done) {
            // The line end is put back because csv_header includes it and the comparison is of
            // whole strings.
            header.assign(p, end);
            header += '\n';
            if (header != csv_header) {
                if (header == header_without_settings)
                    refuse(in_quotes(path) +
                           " has no settings columns (initial, encounter_limit): it was written by an older "
                           "packlead-sim; run its seeds again");
                refuse(in_quotes(path) + " does not start with the header of a runs CSV file (" +
                       std::string(csv_header.substr(0, csv_header.size() - 1)) + ")");
            }
            header_done = true;
            return;
        }
        Row row;
        if (!parse_row(p, end, row)) fail_row("not a row of a runs CSV file");
        // The first row may have any seed. In the first shard it also fixes the settings of the
        // whole merge, so the comparison further down passes for that row itself.
        if (rows == 0) {
            shard.first_seed = row.seed;
            if (settings_shard == nullptr) {
                batch.initial = row.initial;
                batch.encounter_limit = row.limit;
            }
        } else if (row.seed != next_seed) {
            // After seed 7 the next must be 8: another 7 is reported as again, 5 as out of order,
            // and 11 as seeds 8 to 10 missing. The gap message comes last because its range holds
            // only for a seed above the expected one.
            const std::uint64_t previous = next_seed - 1;
            if (row.seed == previous) fail_row("seed " + std::to_string(row.seed) + " again");
            if (row.seed < previous) fail_row("seed " + std::to_string(row.seed) + " out of order");
            fail_row(seeds_text(next_seed, row.seed - 1) + " missing before seed " + std::to_string(row.seed));
        }
        // Comparing the optionals treats two absent limits as equal and an absent one as different
        // from any number.
        if (row.initial != batch.initial || row.limit != batch.encounter_limit) {
            const std::string theirs = settings_text(row.initial, row.limit);
            const std::string ours = settings_text(batch.initial, batch.encounter_limit);
            // In a later shard the mismatch is with the first shard read, which is named; within
            // the first shard it is with that file's own earlier rows.
            if (settings_shard != nullptr)
                refuse(in_quotes(path) + " (from seed " + std::to_string(row.seed) + ") was run with " + theirs + ", " +
                       shard_text(*settings_shard) + " with " + ours);
            fail_row("seed " + std::to_string(row.seed) + " was run with " + theirs + ", the seeds before it with " +
                     ours);
        }
        // Rows are appended in the order in which the files were named, before the shards are
        // sorted, so an index here does not lead to a seed.
        batch.encounters.push_back(row.encounters);
        batch.extinct += row.extinct ? 1 : 0;
        // Widened before adding, so that seed 4294967295 gives 4294967296 instead of wrapping to
        // 0.
        next_seed = std::uint64_t(row.seed) + 1;
        ++rows;
    };

    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), in.file);
        // fread returns 0 both at the end and on an error; ferror tells them apart, so a failed
        // read is not taken for a complete file.
        if (got == 0) {
            if (std::ferror(in.file))
                throw OpenError{"--merge: cannot read " + in_quotes(path) + ": " + std::strerror(errno)};
            break;
        }
        const char* p = block.data();
        const char* end = p + got;
        // Completes the row that the previous block cut: with "12,3" in `carry` and a block
        // starting "00,", the row goes on as "12,300,".
        if (!carry.empty()) {
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', got));
            if (newline == nullptr) {
                carry.append(p, end);
                // The `continue` skips the addition at the bottom of the loop, so the offset has
                // to move here as well.
                offset += got;
                continue;
            }
            carry.append(p, newline);
            take_row(carry.data(), carry.data() + carry.size());
            // Cleared after take_row, which reads straight from this string.
            carry.clear();
            p = newline + 1;
            // `line` is 1 just after the header and at no later row. This case is a header that
            // was itself split between blocks; `offset` adds the bytes of the blocks before this
            // one.
            if (line == 1) shard.rows_offset = offset + static_cast<std::uint64_t>(p - block.data());
        }
        for (;;) {
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (newline == nullptr) break;
            take_row(p, newline);
            p = newline + 1;
            // A header ending at byte 60 of the first block puts the rows at offset 61.
            if (line == 1) shard.rows_offset = offset + static_cast<std::uint64_t>(p - block.data());
        }
        // Keeps what follows the last line end, which is empty when the block ends exactly with a
        // row. It must be copied, as the next fread overwrites the block.
        carry.assign(p, end);
        offset += got;
    }
    // A last row without a line end is refused even if it would parse: a limit of 1000 cut to 10
    // still looks valid. In the joined file the next shard's first row would also be glued to it.
    if (!carry.empty()) {
        if (!header_done)
            refuse(in_quotes(path) + " does not start with the header of a runs CSV file (it has a single line)");
        refuse(in_quotes(path) + " is cut short: its last row" +
               (rows > 0 ? " (after " + seeds_text(next_seed - 1, next_seed - 1) + ")" : std::string()) +
               " has no line end");
    }
    if (!header_done) refuse(in_quotes(path) + " is empty");
    if (rows == 0) refuse(in_quotes(path) + " holds no runs");
    // Needs at least one row, which the check above ensures; with none, next_seed - 1 would wrap.
    shard.last_seed = static_cast<std::uint32_t>(next_seed - 1);
    return shard;
}

}  // namespace

MergedBatch read_shards(const std::vector<std::string>& paths, std::optional<std::uint32_t> first_seed,
                        std::optional<std::uint64_t> runs) {
    // The code below takes the front and back of the shard list, which must therefore not be
    // empty.
    if (paths.empty()) refuse("needs the shards' runs CSV files");
    // The same file named twice, under any names.
    std::map<std::string, std::string> seen;
    for (const std::string& path : paths) {
        std::error_code error;
        // Resolves links and dots, so "a.csv" and "./a.csv" get one key. When that fails the path
        // as given serves as the key, and reading the file reports what is wrong with it.
        const fs::path canonical = fs::weakly_canonical(path_of(path), error);
        const std::string key = error ? path : name_of(canonical);
        // emplace leaves an existing entry alone, so `at` still holds the name given first and the
        // message can show both.
        const auto [at, fresh] = seen.emplace(key, path);
        if (!fresh) refuse(in_quotes(at->second) + " and " + in_quotes(path) + " are the same file");
    }

    MergedBatch batch;
    // Room for every row the files can hold, taken from the system only as the rows come, so that no
    // growth of the vector ever holds the values twice.
    std::uint64_t bytes = 0;
    for (const std::string& path : paths) {
        std::error_code error;
        // A file whose size cannot be had adds nothing to the estimate; the reading decides
        // whether it is an error.
        const std::uintmax_t size = fs::file_size(path_of(path), error);
        if (!error) bytes += size;
    }
    try {
        // 2600 bytes of shards reserve room for 101 runs. The cap of 2^32 is the number of
        // different seeds, which a valid batch cannot exceed.
        batch.encounters.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes / shortest_row + 1, std::uint64_t(1) << 32)));
    } catch (const std::bad_alloc&) {
        // The vector grows as the rows come instead.
    }

    std::vector<char> block(block_size);
    // read_shard runs before its result is appended, so during the first call the list is empty
    // and that file sets the settings. The append also comes after the call has finished with its
    // pointer to the first shard.
    for (const std::string& path : paths)
        batch.shards.push_back(read_shard(path, batch, block));

    // Possible only now, as the seed ranges are known from the reading.
    std::sort(batch.shards.begin(), batch.shards.end(),
              [](const Shard& a, const Shard& b) { return a.first_seed < b.first_seed; });
    // Comparing neighbours is enough: once every pair passes, each shard starts right after the
    // one before it.
    for (std::size_t i = 1; i < batch.shards.size(); ++i) {
        const Shard& before = batch.shards[i - 1];
        const Shard& shard = batch.shards[i];
        // Seeds 1 to 100 and 90 to 200 overlap at 90 to 100. The smaller last seed also covers a
        // shard lying inside another: 20 to 30 within 1 to 100 gives 20 to 30.
        if (shard.first_seed <= before.last_seed)
            refuse(shard_text(shard) + " and " + shard_text(before) + " overlap at " +
                   seeds_text(shard.first_seed, std::min(before.last_seed, shard.last_seed)));
        // Added in 64 bits, since a shard ending at seed 4294967295 would otherwise wrap to 0.
        // Shards 1 to 100 and 151 to 200 give 101 to 150 missing.
        if (std::uint64_t(shard.first_seed) > std::uint64_t(before.last_seed) + 1)
            refuse(seeds_text(std::uint64_t(before.last_seed) + 1, shard.first_seed - 1) +
                   " missing: no shard has them, " + shard_text(before) + " ends before and " + shard_text(shard) +
                   " starts after");
    }
    batch.first_seed = batch.shards.front().first_seed;
    const std::uint64_t last = batch.shards.back().last_seed;
    // Without both options any gapless range is accepted.
    if (first_seed && runs) {
        const std::uint64_t wanted_last = std::uint64_t(*first_seed) + *runs - 1;
        const std::string asked = "--seed " + std::to_string(*first_seed) + " --runs " + std::to_string(*runs) +
                                  " asks for " + seeds_text(*first_seed, wanted_last) + ", the shards hold " +
                                  seeds_text(batch.first_seed, last);
        // Missing seeds are reported before surplus ones. The ends are clamped for ranges that do
        // not meet: 1 to 100 asked and 500 to 600 held gives 1 to 100 missing, not 1 to 499.
        if (batch.first_seed > *first_seed)
            refuse(asked + ": " + seeds_text(*first_seed, std::min<std::uint64_t>(batch.first_seed - 1, wanted_last)) +
                   " missing");
        // The same clamp at the other end: 101 to 200 asked and 1 to 50 held gives 101 to 200
        // missing.
        if (last < wanted_last)
            refuse(asked + ": " + seeds_text(std::max<std::uint64_t>(last + 1, *first_seed), wanted_last) + " missing");
        if (batch.first_seed < *first_seed)
            refuse(asked + ": " + seeds_text(batch.first_seed, std::min<std::uint64_t>(*first_seed - 1, last)) +
                   " not asked for");
        if (last > wanted_last)
            refuse(asked + ": " + seeds_text(std::max<std::uint64_t>(wanted_last + 1, batch.first_seed), last) +
                   " not asked for");
    }
    return batch;
}

// Expects a batch from read_shards, with the shards sorted and rows_offset set. The rows are
// copied without being parsed again, so the files must still be as they were when read.
void write_joined_csv(const MergedBatch& batch, Output& out) {
    out.text(csv_header);
    std::vector<char> block(block_size);
    for (const Shard& shard : batch.shards) {
        // Opened inside the loop, so each shard is closed before the next is opened.
        ReadFile in(shard.path);
        // A WriteError, unlike at the first reading: the arguments have already been accepted, so
        // this ends the program with exit_failure.
        if (in.file == nullptr)
            throw WriteError{"--merge: cannot read " + in_quotes(shard.path) + " again: " + std::strerror(errno)};
        std::uint64_t skip = shard.rows_offset;
        for (;;) {
            const std::size_t got = std::fread(block.data(), 1, block.size(), in.file);
            if (got == 0) {
                if (std::ferror(in.file))
                    throw WriteError{"--merge: cannot read " + in_quotes(shard.path) +
                                     " again: " + std::strerror(errno)};
                break;
            }
            // With rows at offset 61, the first block loses its first 61 bytes and later ones lose
            // none. Should a read return fewer bytes than are left to skip, the rest is skipped in
            // the next.
            const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(skip, got));
            skip -= from;
            out.text(std::string_view(block.data() + from, got - from));
        }
    }
}

}  // namespace Packlead::Sim
