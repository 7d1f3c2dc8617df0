/*
 * A recorded failure holds until clearFailure: fail leaves it alone, while failAs swaps the code
 * under the kept text.
 */
#include "model/status.h"

#include "model/text.h"

namespace wxr {

void Diagnostics::fail(std::int16_t code, std::string_view text) {
    if (failed()) return;
    ErrorCode = code;
    ErrorText = CutChars(text, kErrorTextChars);
}

void Diagnostics::failAs(std::int16_t code) {
    if (!failed()) ErrorText.clear();
    ErrorCode = code;
}

void Diagnostics::failStrict(std::int16_t code, std::string_view text) {
    fail(code, text);
    // The level rises even when fail kept an earlier failure, so later complaints count too.
    StrictLevel = 1;
}

void Diagnostics::complain(bool ok, std::string_view text) {
    if (ok || StrictLevel <= 0) return;
    fail(err::Complaint, text);
}

void Diagnostics::clearFailure() {
    ErrorCode = 0;
    ErrorText.clear();
}


}  // namespace wxr
