/*
 * Reads and writes one record file: a header line naming the kind and form version, then lines in
 * the record codec. ReadStoredRecord sorts a file into missing, earlier form (no header, whole
 * text kept) or current form, and reports damage through NoteDamagedRecord so that a watching run
 * sets the file aside. WriteStoredRecord writes atomically and drops the earlier name afterwards.
 * SetRecordAside gives a damaged file a timestamped name.
 */
#include "records/RecordFile.h"

#include "filesvc/PathUtil.h"

#include <cstring>

namespace orv {

namespace {

constexpr std::string_view kHeaderWord = "orvanta-record";
constexpr std::string_view kFormVersion = "1";

Result<std::string> ReadIfThere(Platform& platform, const Path& file) {
    if (file.empty())
        return Result<std::string>::Error(ENOENT);
    return platform.ReadWholeFile(file);
}

} // namespace

std::string RecordErrorText(ErrorCode error) {
    if (error == kRecordDamaged)
        return "damaged";
    if (error == kRecordOfLaterForm)
        return "written by a later version";
    return std::strerror(error);
}

Result<StoredRecord> ReadStoredRecord(Platform& platform, const RecordPlace& place,
                                      std::string_view kind, bool setAside) {
    using R = Result<StoredRecord>;
    StoredRecord stored{.file = place.file};
    auto text = ReadIfThere(platform, place.file);
    // The earlier name is read only when the current one is not found. Any other error on the
    // current name is returned as it is.
    if (!text && IsNotFound(text.error()) && !place.earlierFile.empty()) {
        stored.file = place.earlierFile;
        text = ReadIfThere(platform, place.earlierFile);
    }
    if (!text) {
        // A folder in its place is no record of ours, and cannot become one.
        if (text.error() == EISDIR && NoteDamagedRecord(platform, stored.file, 0, setAside)) {
            stored.file = place.file;
            return R::Error(kRecordDamaged);
        }
        if (!IsNotFound(text.error()))
            return R::Error(text.error());
        stored.file = place.file;
        return stored;
    }
    // We never write an empty record: one without lines goes.
    if (text->empty()) {
        NoteDamagedRecord(platform, stored.file, 1, setAside);
        return R::Error(kRecordDamaged);
    }
    const std::vector<std::string_view> lines = SplitLines(*text);
    const std::optional<RecordFields> header =
        lines.empty() ? std::nullopt : DecodeLine(lines.front());
    if (!header || header->empty() || header->front() != kHeaderWord) {
        stored.form = StoredRecord::Form::Earlier;
        stored.text = std::move(*text);
        return stored;
    }
    // The header word matched but the rest did not. This is a broken header or another kind's
    // record, which counts as damage, not as an earlier form.
    if (header->size() != 3 || (*header)[1] != kind) {
        NoteDamagedRecord(platform, stored.file, 1, setAside);
        return R::Error(kRecordDamaged);
    }
    // A later form is not noted as damage, so the file stays where it is.
    if ((*header)[2] != kFormVersion)
        return R::Error(kRecordOfLaterForm);
    // Every line we write has its end: a last one without it was cut short.
    if (text->back() != '\n') {
        NoteDamagedRecord(platform, stored.file, lines.size(), setAside);
        return R::Error(kRecordDamaged);
    }
    stored.form = StoredRecord::Form::Current;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        auto fields = DecodeLine(lines[i]);
        // What we write reads back as it was written: raw bytes that are not UTF-8, or control
        // characters, were never ours.
        if (fields && EncodeLine(*fields) != std::string(lines[i]) + '\n')
            fields.reset();
        if (!fields) {
            NoteDamagedRecord(platform, stored.file, i + 1, setAside);
            return R::Error(kRecordDamaged);
        }
        stored.lines.push_back(std::move(*fields));
    }
    return stored;
}

ErrorCode WriteStoredRecord(Platform& platform, const RecordPlace& place, std::string_view kind,
                            const std::vector<RecordFields>& lines) {
    if (place.file.empty())
        return ENOENT;
    ErrorCode error = 0;
    if (lines.empty()) {
        error = platform.RemoveFile(place.file);
        // With no lines the record goes, and a file already absent counts as removed.
        if (IsNotFound(error))
            error = 0;
    } else {
        if (error = MakeFolderChain(platform, place.file.parent_path()); error != 0)
            return error;
        std::string text =
            EncodeLine({std::string(kHeaderWord), std::string(kind), std::string(kFormVersion)});
        for (const RecordFields& fields : lines)
            text += EncodeLine(fields);
        error = platform.WriteFileAtomic(place.file, text);
    }
    if (error != 0)
        return error;
    // The record is whole under its name now; a failure here leaves a copy that is never read
    // again while the new name stands.
    if (!place.earlierFile.empty() && place.earlierFile != place.file)
        (void)platform.RemoveFile(place.earlierFile);
    return 0;
}

Result<std::vector<RecordFields>> LoadRecordLines(Platform& platform, const RecordPlace& place,
                                                  std::string_view kind) {
    using R = Result<std::vector<RecordFields>>;
    if (place.file.empty())
        return R::Error(ENOENT);
    auto stored = ReadStoredRecord(platform, place, kind);
    if (!stored)
        return R::Error(stored.error());
    if (stored->form != StoredRecord::Form::Earlier)
        return std::move(stored->lines);
    auto lines = DecodeLines(stored->text);
    if (!lines) {
        // The earlier text is decoded with the current codec. A failing line gives no line number
        // (0), and the file is set aside by default.
        NoteDamagedRecord(platform, stored->file, 0);
        return R::Error(kRecordDamaged);
    }
    return std::move(*lines);
}

Result<Path> SetRecordAside(Platform& platform, const Path& file) {
    const std::int64_t seconds = platform.NowNs() / 1'000'000'000;
    const std::string stem =
        file.native() + std::string(kDamagedMark) +
        FormatLocalTime("%Y%m%dT%H%M%S", seconds, platform.UtcOffsetAt(seconds));
    // When the rename gives EEXIST, the name is taken and the next one is tried: the bare stem
    // first, then "-2" to "-100". Two files damaged in the same second thus become <stem> and
    // <stem>-2. Any other error ends the search at once.
    for (int n = 1; n <= 100; ++n) {
        Path aside(n == 1 ? stem : stem + "-" + std::to_string(n));
        const ErrorCode error = platform.Rename(file, aside, false);
        if (error == 0)
            return aside;
        if (error != EEXIST)
            return Result<Path>::Error(error);
    }
    return Result<Path>::Error(EEXIST);
}

} // namespace orv
