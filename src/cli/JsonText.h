#pragma once

// JSON text for what orvanta-cli prints as JSON. File names on Linux are bytes, not text: a
// path or a log line may hold bytes that are not UTF-8, which a JSON string cannot carry as
// they are. Each such byte is written as the escape \udcXX (XX its value, 80 to ff), as
// Python's "surrogateescape" reads and writes them: well-formed UTF-8 never holds these code
// points, so an escaped byte cannot be taken for a character, and
// os.fsencode(json.loads(text)) gives the original bytes back. Everything else is written as
// nlohmann::json::dump(2) writes it.

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace orv::cli {

std::string JsonText(const nlohmann::ordered_json& value);

} // namespace orv::cli
