// packlead-sim's merge (--merge): the runs CSV files of the shards of one batch, checked and joined in
// seed order, with the statistics of the whole batch.
#pragma once

#include "app/packlead-sim/batch.h"
#include "app/packlead-sim/output.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Packlead::Sim {

// A shard file as the merge found it.
struct Shard {
    std::string path;
    std::uint32_t first_seed = 0;
    std::uint32_t last_seed = 0;
    std::uint64_t rows_offset = 0;  // where its first row starts, after the header
};

// The batch that the shards make up together.
struct MergedBatch {
    std::vector<Shard> shards;             // in seed order
    std::vector<std::int32_t> encounters;  // of every run, in no particular order
    std::uint64_t extinct = 0;
    std::uint32_t first_seed = 0;
    std::int32_t initial = 0;                      // the runs' initial population
    std::optional<std::uint64_t> encounter_limit;  // the runs' --encounters, when they had one
};

// Reads and checks the shards: each one a runs CSV file with its rows in seed order, one row per seed
// and every row complete; together one seed range without gaps or overlaps, run with the same
// settings, and that of first_seed/runs when those are given. Throws ArgumentError naming the file and
// the seeds for the first thing that is wrong, OpenError for a file that cannot be read.
MergedBatch read_shards(const std::vector<std::string>& paths, std::optional<std::uint32_t> first_seed,
                        std::optional<std::uint64_t> runs);

// Writes the joined runs CSV of the batch: the header, then the rows of every shard in seed order, as
// they are in the shards (the bytes one batch over the whole range writes). Throws WriteError when a
// shard cannot be read again.
void write_joined_csv(const MergedBatch& batch, Output& out);

}  // namespace Packlead::Sim
