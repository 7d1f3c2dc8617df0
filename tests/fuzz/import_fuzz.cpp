// The whole import in-process, from font bytes to the exchange file.
// The first input byte chooses the options and the form of the rest:
//   bit 0   the rest is a font whose eexec part and charstrings are in the clear: the
//           target encrypts them (charstring key 4330 after each "n RD " or "n -| ",
//           then eexec) and wraps them as PFB, so that mutations land inside charstrings;
//   bit 1   PasteSubrs; bits 2-3 hint replacement (read, ignore, paste, drop);
//   bit 4   PasteComposites; bit 5 Connections; bit 6 the font is named .pfa, else .pfb.
// Invariants: a success leaves exactly its exchange file, complete and readable to its end
// record, and shows a message only to tell of glyphs left out past the glyph slots; a
// failure leaves no file and no path, and a message unless it was cancelled.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "model/font_header.h"
#include "app/import_driver.h"
#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "fuzz_support.h"
#include "platform/profile.h"
#include "tests/support/type1_cipher.h"
#include "tools/dump/exchange_file.h"

namespace {

using namespace wxr;

using test::Encrypt;

// The clear private part with each charstring encrypted in place.
std::string EncryptCharstrings(std::string_view plain) {
    std::string out;
    std::size_t i = 0;
    while (i < plain.size()) {
        // "<digits> RD " or "<digits> -| ": the binary bytes follow the blank.
        std::size_t at = plain.find_first_of("R-", i);
        if (at == std::string_view::npos || at + 3 > plain.size()) break;
        const bool marker = (plain.compare(at, 3, "RD ") == 0 || plain.compare(at, 3, "-| ") == 0) && at >= 2 &&
                            plain[at - 1] == ' ';
        std::size_t digits = at - 1;
        while (marker && digits > 0 && plain[digits - 1] >= '0' && plain[digits - 1] <= '9') --digits;
        if (!marker || digits == at - 1) {
            out.append(plain.substr(i, at + 1 - i));
            i = at + 1;
            continue;
        }
        std::size_t n = std::strtoul(std::string(plain.substr(digits, at - 1 - digits)).c_str(), nullptr, 10);
        std::size_t start = at + 3;
        n = std::min(n, plain.size() - start);
        out.append(plain.substr(i, start - i));
        out += Encrypt(plain.substr(start, n), test::kCharstringKey);
        i = start + n;
    }
    if (i < plain.size()) out.append(plain.substr(i));
    return out;
}

void Segment(std::string& pfb, std::uint8_t kind, std::string_view body) {
    pfb.push_back(static_cast<char>(0x80));
    pfb.push_back(static_cast<char>(kind));
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int s = 0; s < 32; s += 8) pfb.push_back(static_cast<char>((n >> s) & 0xFF));
    pfb.append(body);
}

// A PFB from a clear font: cleartext up to "eexec" and its line end, the rest encrypted.
std::string Reencrypt(std::string_view clear) {
    std::size_t e = clear.find("eexec");
    std::size_t split = e == std::string_view::npos ? clear.size() : e + 5;
    while (split < clear.size() && (clear[split] == '\r' || clear[split] == '\n')) ++split;
    std::string priv = EncryptCharstrings(clear.substr(split));
    const std::string encrypted = Encrypt("NWR1" + priv, test::kEexecKey);   // four leading bytes, then the part
    std::string trailer;
    for (int line = 0; line < 8; ++line) trailer += std::string(64, '0') + "\n";
    trailer += "cleartomark\n";
    std::string pfb;
    Segment(pfb, 1, clear.substr(0, split));
    Segment(pfb, 2, encrypted);
    Segment(pfb, 1, trailer);
    pfb += "\x80\x03";
    return pfb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::string font(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode & 1) font = Reencrypt(font);
    const std::string& dir = fuzz::ScratchDir();
    static const std::string profilePath = fuzz::WriteInput("gxw.ini", nullptr, 0);
    static bool tmpSet = (::setenv("TMPDIR", dir.c_str(), 1), true);
    (void)tmpSet;
    const std::string path = fuzz::WriteInput((mode & 64) ? "font.pfa" : "font.pfb",
                                              reinterpret_cast<const std::uint8_t*>(font.data()), font.size());

    ImportOptions options = ImportOptions::Defaults();
    options.set(opt::PasteSubrs, (mode & 2) != 0);
    options.setHintMode(static_cast<HintMode>((mode >> 2) & 3));
    options.set(opt::PasteComposites, (mode & 16) != 0);
    options.set(opt::Connections, (mode & 32) != 0);
    FontHeader header;
    Profile profile(profilePath);
    fuzz::QuietProgress progress;
    fuzz::CountingMessages messages;
    ImportJob job;
    job.setup.options = &options;
    job.setup.header = &header;
    job.setup.profile = &profile;
    job.setup.progress = &progress;
    job.setup.messages = &messages;

    const std::int16_t result = RunImportJob(job, path);
    const std::string exchange = job.outcome.resultPath();
    auto left = fuzz::FilesWithPrefix(dir, "ZEZ");
    if (result == 0) {
        WXR_FUZZ_CHECK(!exchange.empty());
        WXR_FUZZ_CHECK(left.size() == 1 && dir + "/" + left[0] == exchange);
        dump::ExchangeFile file;
        std::string why;
        WXR_FUZZ_CHECK(dump::LoadExchangeFile(exchange, file, why));
        WXR_FUZZ_CHECK(file.endSeen);
        // The one message of a success: the note on the glyphs that found no slot.
        WXR_FUZZ_CHECK(job.outcome.glyphsLeftOut >= 0);
        WXR_FUZZ_CHECK(messages.shown == (job.outcome.glyphsLeftOut > 0 ? 1 : 0));
        ::unlink(exchange.c_str());
    } else {
        WXR_FUZZ_CHECK(exchange.empty());
        WXR_FUZZ_CHECK(left.empty());
        WXR_FUZZ_CHECK(result == -1 || result > 0);
        if (result > 0) WXR_FUZZ_CHECK(messages.shown == (result == err::Cancelled ? 0 : 1));
    }
    ::unlink(path.c_str());
    return 0;
}
