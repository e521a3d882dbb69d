// The JSON text of status --json: bytes that are not UTF-8 come out as \udcXX, one escape per
// byte, and nothing else differs from what nlohmann-json writes.

#include "cli/JsonText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;

TEST(JsonText, EachByteOutsideUtf8BecomesOneEscape) {
    const struct {
        const char* name;
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "/home/ann/a.txt", R"("/home/ann/a.txt")"},
        {"escaped by JSON", "a\"b\\c\n\x01", R"("a\"b\\c\n\u0001")"},
        {"UTF-8 kept as it is", "/srv/移身/€𝄞", "\"/srv/移身/€𝄞\""},
        {"Latin-1 byte", "caf\xe9.txt", R"("caf\udce9.txt")"},
        {"cut short", "a\xe3\x81", R"("a\udce3\udc81")"},
        {"lone continuation bytes", "\x80\xbf", R"("\udc80\udcbf")"},
        {"overlong slash", "\xc0\xaf", R"("\udcc0\udcaf")"},
        {"encoded surrogate", "\xed\xa0\x80", R"("\udced\udca0\udc80")"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
        {"bad byte between characters", "é\xffé", "\"é\\udcffé\""},
        {"the escape's own text", "\\udce9", R"("\\udce9")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonText(Json(c.text)), c.json) << c.name;
}

TEST(JsonText, KeysAreEscapedLikeValues) {
    // Keys get the same escaping as values, and the output keeps the two-space indent with its
    // newlines.
    EXPECT_EQ(JsonText(Json{{"n\xe9", 1}}), "{\n  \"n\\udce9\": 1\n}");
}

TEST(JsonText, AValidDocumentReadsAsNlohmannWritesIt) {
    const Json document = {
        {"name", "Docs \"quoted\" \\ 影身"},
        {"count", 3},
        {"negative", -1'797'364'500},
        {"enabled", true},
        {"missing", nullptr},
        {"empty object", Json::object()},
        {"empty list", Json::array()},
        {"sources", {{{"path", "/a"}, {"exists", false}}, {{"path", "/b\tc"}}}},
        {"counts", {{"copied", 2}, {"failed", 0}}},
        {"nested", {{1, 2}, {Json::array()}, {"x"}}},
    };
    // With valid UTF-8 throughout, the text must match dump(2) byte for byte. That includes empty
    // containers, nested arrays and the quote, backslash and tab escapes.
    EXPECT_EQ(JsonText(document), document.dump(2));
}

} // namespace
} // namespace orv::cli
