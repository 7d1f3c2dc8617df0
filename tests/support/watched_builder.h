// A builder that hands every operation on to the builder it wraps and shows that builder to
// a test right before its Write: how tests look at each outline an import makes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "charstring/outline_builder.h"
#include "pipeline/import_pipeline.h"

namespace wxr::test {

class WatchedBuilder final : public OutlineBuilder {
public:
    using OnWrite = std::function<void(OutlineBuilder& inner)>;
    WatchedBuilder(OutlineBuilder& inner, OnWrite onWrite)
        : OutlineBuilder(inner), inner_(inner), onWrite_(std::move(onWrite)) {}

    void Seac(std::int16_t asb, std::int16_t adx, std::int16_t ady, std::int16_t bchar, std::int16_t achar,
              std::int16_t index) override {
        inner_.Seac(asb, adx, ady, bchar, achar, index);
    }
    void AddPoint(std::int16_t x, std::int16_t y, std::uint8_t type) override { inner_.AddPoint(x, y, type); }
    void AddHint(std::int16_t pos, std::int16_t width, HintKind kind) override { inner_.AddHint(pos, width, kind); }
    void HintReplace(std::int16_t index, std::int16_t subr) override { inner_.HintReplace(index, subr); }
    void Closepath() override { inner_.Closepath(); }
    void Write(std::int16_t index) override {
        if (onWrite_) onWrite_(inner_);
        inner_.Write(index);
    }
    Pen Callsubr(std::int16_t index, std::int16_t subr, Pen pen) override { return inner_.Callsubr(index, subr, pen); }

private:
    OutlineBuilder& inner_;
    OnWrite onWrite_;
};

// Wraps every builder of an import in a WatchedBuilder calling onWrite.
inline BuilderWrap Watch(WatchedBuilder::OnWrite onWrite) {
    return [onWrite = std::move(onWrite)](OutlineBuilder& inner) -> std::unique_ptr<OutlineBuilder> {
        return std::make_unique<WatchedBuilder>(inner, onWrite);
    };
}

}  // namespace wxr::test
