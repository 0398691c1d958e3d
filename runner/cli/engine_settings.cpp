/*
 * Reads the variables a test engine sets when it launches the program and turns them into a shard
 * and output file paths on RunOptions. read_engine_settings checks the shard pair first and
 * returns its refusal before reading any file variable, so a refused run leaves the file fields as
 * they were. After that, each named file is read on its own, and measure_times follows the XML
 * output file.
 */
#include <runner/cli/engine_settings.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <runner/base/paths.hpp>
#include <runner/base/settings.hpp>
#include <runner/cli/number_rule.hpp>

namespace runner {
namespace {

// Wraps parse_u64 so that a refusal names the variable and quotes number_error_reason. For
// example, "1x" gives "<name> must be a number (error: invalid digit found in string)".
std::variant<std::uint64_t, Refusal> shard_number(std::string_view name, const std::string& text) {
    const auto parsed = parse_u64(text);
    if (const auto* error = std::get_if<NumberError>(&parsed))
        return Refusal{std::string(name) + " must be a number (error: " +
                       std::string(number_error_reason(*error)) + ")"};
    return std::get<std::uint64_t>(parsed);
}

std::optional<Refusal> read_shard(const EnvironmentLookup& env, RunOptions& options) {
    using namespace engine_variable;
    const std::optional<std::string> total_text = env(total_shards);
    const std::optional<std::string> index_text = env(shard_index);
    if (!total_text && !index_text)
        return std::nullopt;
    // Exactly one variable is set here; the code picks which name to report as set and which as
    // missing.
    if (!total_text || !index_text) {
        const std::string_view set = total_text ? total_shards : shard_index;
        const std::string_view unset = total_text ? shard_index : total_shards;
        return Refusal{std::string(set) + " is set but " + std::string(unset) +
                       " is not: set both to run one shard, or neither"};
    }
    const auto total = shard_number(total_shards, *total_text);
    if (const auto* refusal = std::get_if<Refusal>(&total))
        return *refusal;
    const auto index = shard_number(shard_index, *index_text);
    if (const auto* refusal = std::get_if<Refusal>(&index))
        return *refusal;
    // With both values parsed, a total of 0 is refused before the index is checked. Total 4 with
    // index 4 is refused; index 3 yields Shard{3, 4}.
    const std::uint64_t n = std::get<std::uint64_t>(total);
    const std::uint64_t i = std::get<std::uint64_t>(index);
    if (n == 0)
        return Refusal{std::string(total_shards) + " must not be 0"};
    if (i >= n)
        return Refusal{std::string(shard_index) + " must be below " + std::string(total_shards) +
                       " (index " + std::to_string(i) + ", total " + std::to_string(n) + ")"};
    options.shard = Shard{i, n};
    return std::nullopt;
}

std::optional<std::filesystem::path> named_file(const EnvironmentLookup& env,
                                                std::string_view name) {
    std::optional<std::string> value = env(name);
    // An unset variable and an empty one both leave the field empty.
    if (!value || value->empty())
        return std::nullopt;
    return path_from_utf8(*value);
}

}  // namespace

std::optional<Refusal> read_engine_settings(const EnvironmentLookup& env, RunOptions& options) {
    if (auto refusal = read_shard(env, options))
        return refusal;
    options.engine_files.shard_status = named_file(env, engine_variable::shard_status_file);
    options.engine_files.xml_output = named_file(env, engine_variable::xml_output_file);
    options.engine_files.premature_exit = named_file(env, engine_variable::premature_exit_file);
    // This overwrites any earlier measure_times: it is true exactly when an XML output path was
    // named.
    options.measure_times = options.engine_files.xml_output.has_value();
    return std::nullopt;
}

}  // namespace runner
