// The frame of the job's exchange file: header and opening records, closing records.
#include "exchange/job_file_frame.h"

#include <string>

#include "exchange/exchange_writer.h"
#include "exchange/tags.h"
#include "model/status.h"

namespace wxr {

void StartExchangeFile(ExchangeWriter& w, Diagnostics& status, std::string_view path, int fd) {
    w.Attach(&status);
    if (fd >= 0) w.Adopt(fd, path);
    else w.Open(path);
    if (!w.IsOk()) {
        status.fail(err::FileCreate, "File create error: " + std::string(path));
        return;
    }
    w.fileKind = 5;
    w.WriteHeader();
    w.WriteRecordHeader(tag::Open, 0);
    w.WriteRecordHeader(tag::Open2, 0);
}

void FinishExchangeFile(ExchangeWriter& w) {
    w.WriteRecordHeader(tag::Close, 0);
    w.WriteRecordHeader(tag::End, 0);
    w.Close();
}

}  // namespace wxr
