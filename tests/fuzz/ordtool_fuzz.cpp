// ordtool's build and dump on any input. The first byte chooses: JSON text to build, or
// record bytes to dump (as the type the second byte names). What builds dumps back to JSON
// that builds the same bytes, and what is read dumps to JSON that builds back the bytes of
// the record read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/json_form.h"
#include "engine/json_parse.h"
#include "fuzz_support.h"

namespace {

using OrdTool::Json;

// JSON text, through the dump's layout, back to bytes; must give expected.
void CheckDumpBuildsBack(const OrdTool::Document& document,
                         const std::vector<std::uint8_t>& expected) {
    const std::string text = OrdTool::FormatJson(OrdTool::ToJson(document));
    std::string why;
    const auto json = Engine::JsonText::Parse<Json>(text, &why);
    FUZZ_CHECK(json.has_value());
    std::vector<OrdTool::JsonError> errors;
    const auto built = OrdTool::FromJson(*json, errors);
    FUZZ_CHECK(built.has_value() && errors.empty());
    FUZZ_CHECK(OrdTool::ToBytes(*built) == expected);
}

// The bytes a document writes read back whole and write the same bytes again.
std::vector<std::uint8_t> Canonical(const OrdTool::Document& document) {
    const std::vector<std::uint8_t> bytes = OrdTool::ToBytes(document);
    const OrdTool::ReadResult again = OrdTool::FromBytes(bytes, document.Type());
    FUZZ_CHECK(again.document && again.complete);
    FUZZ_CHECK(OrdTool::ToBytes(*again.document) == bytes);
    return bytes;
}

void Build(std::string_view text) {
    std::string why;
    const auto json = Engine::JsonText::Parse<Json>(text, &why);
    if (!json) return;
    std::vector<OrdTool::JsonError> errors;
    const auto document = OrdTool::FromJson(*json, errors);
    FUZZ_CHECK(document.has_value() == errors.empty());
    if (!document) return;
    CheckDumpBuildsBack(*document, Canonical(*document));
}

void Dump(std::uint8_t type, std::span<const std::uint8_t> bytes) {
    const OrdTool::RecordType types[] = {OrdTool::RecordType::Scene, OrdTool::RecordType::Loca,
                                         OrdTool::RecordType::Player,
                                         OrdTool::RecordType::Settings};
    const OrdTool::ReadResult read = OrdTool::FromBytes(bytes, types[type % 4]);
    if (!read.document) return;
    // A string of bad UTF-8 may grow past what a record holds when it is decoded; the
    // bytes the record writes are the ones its dump must give back.
    const std::vector<std::uint8_t> written = OrdTool::ToBytes(*read.document);
    const OrdTool::ReadResult canonical = OrdTool::FromBytes(written, read.document->Type());
    FUZZ_CHECK(canonical.document && canonical.complete);
    CheckDumpBuildsBack(*canonical.document, Canonical(*canonical.document));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    if (data[0] & 1) {
        Build(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    } else {
        Dump(data[1], std::span<const std::uint8_t>(data + 2, size - 2));
    }
    return 0;
}
