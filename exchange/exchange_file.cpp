// The exchange file of one import job: made, opened and finished.

#include "model/job.h"
#include "exchange/exchange_writer.h"
#include "exchange/tags.h"
#include "platform/files.h"

namespace wxr {

void CreateExchangeFile(ImportJob& job) {
    job.ResultPath.fill(0);
    ExchangeWriter& w = job.writer;
    w.attach(&job);
    // A unique, empty file made exclusively (mode 0600) whose path fits the result path.
    std::string path = CreateUniqueTempFile("ZEZ");
    if (path.empty()) {
        // $TMPDIR was tried first; /tmp is where the last attempt failed.
        job.SetError(err::FileCreate, "File create error: /tmp/ZEZXXXXXX");
        return;
    }
    job.setResultPath(path);
    w.Open(path);
    if (!w.IsOk()) {
        job.SetError(err::FileCreate, "File create error: " + path);
        return;
    }
    w.fileKind = 5;
    w.WriteHeader();
    w.WriteRecordHeader(tag::Open, 0);
    w.WriteRecordHeader(tag::Open2, 0);
}

void FinishExchangeFile(ImportJob& job) {
    ExchangeWriter& w = job.writer;
    w.WriteRecordHeader(tag::Close, 0);
    w.WriteRecordHeader(tag::End, 0);
    w.Close();
}

}  // namespace wxr
