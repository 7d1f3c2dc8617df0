// Runs one import job from its job text to a finished exchange file, or to a message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pipeline/import_pipeline.h"
#include "platform/files.h"

namespace wxr {

struct ImportJob;

// What a filter keeps from one job to the next (the jobs of a session): the listing of the
// last font's directory, looked at again (one stat) before the next job uses it.
struct JobCarry {
    DirectoryNames companions;
};

// 0: a finished exchange file; a positive ErrorCode; -1: nothing without a code.
// The outcome reaches the host through job.outcome.ResultPath.
// wrap (when given) wraps every outline builder of the import, to watch its outlines.
// carry (when given) is what the jobs before left for this one.
std::int16_t RunImportJob(ImportJob& job, std::string_view jobText, const BuilderWrap& wrap = {},
                          JobCarry* carry = nullptr);
// The same for the font at fontPath, whole (blanks and all), with the options as they are:
// the file dialog's choice, which never passes a job text.
std::int16_t RunImportOfFile(ImportJob& job, std::string_view fontPath, const BuilderWrap& wrap = {},
                             JobCarry* carry = nullptr);
// The exchange file, the companion files, then the font program through an ImportPipeline.
void ImportFont(ImportJob& job, std::string_view path, const BuilderWrap& wrap = {}, JobCarry* carry = nullptr);

// The path with its extension replaced (ext includes the dot).
std::string ChangeExtension(std::string_view path, std::string_view ext);
// The file's size when a directory entry of that name exists (found without regard
// to case); -1 otherwise.
std::int32_t FileSizeOf(std::string_view path);
// The first existing, non-empty file: beside the font, then along the ';' list.
// Returns the path found, or an empty text.
// names (when given) keeps a directory's listing from one lookup to the next.
std::string FindCompanionFile(std::string_view file, std::string_view list, DirectoryNames* names = nullptr);
// The LastDirectory value stored after a successful job: the font's absolute directory,
// "/", "*" and its extension ("/usr/share/fonts/*.pfb"); empty when it exceeds 79 bytes.
std::string LastDirectoryFor(std::string_view fontPath);

}  // namespace wxr
