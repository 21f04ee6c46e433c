#include "viewer/load_progress.h"

#include <algorithm>
#include <cmath>

namespace pelm {

void Load_Progress::Restart() {
    const std::scoped_lock lock(mutex_);
    before_ = reading_ = total_ = 0;
    range_ = 0;
    steps_ = 0;
    published_ = Unknown;
}

void Load_Progress::Images(int64_t before, int64_t reading, int64_t total) {
    const std::scoped_lock lock(mutex_);
    before_ = std::max<int64_t>(before, 0);
    reading_ = std::max<int64_t>(reading, 0);
    total_ = std::max<int64_t>(total, 0);
    range_ = 0;
    steps_ = 0;
    Publish();
}

void Load_Progress::Range(int steps) {
    const std::scoped_lock lock(mutex_);
    range_ = std::max(steps, 0);
    steps_ = 0;
    Publish();
}

void Load_Progress::Step(float steps) {
    const std::scoped_lock lock(mutex_);
    if (range_ == 0) return;
    steps_ += steps;
    Publish();
}

std::optional<double> Load_Progress::Fraction() const {
    const int32_t published = published_.load(std::memory_order_relaxed);
    if (published == Unknown) return std::nullopt;
    return published / Scale;
}

void Load_Progress::Publish() {
    if (total_ <= 0) return;
    const double within = range_ > 0 ? std::clamp(steps_ / range_, 0.0, 1.0) : 0;
    // A header may give fewer images than its pixel reader finds, and the room may keep fewer than the file brings.
    const double images = std::min<double>(static_cast<double>(before_) + static_cast<double>(reading_) * within,
                                           static_cast<double>(total_));
    const auto fraction = static_cast<int32_t>(std::floor(images / static_cast<double>(total_) * Scale));
    // A second loop in the same read starts again from its record's start; what was shown stays.
    if (fraction > published_.load(std::memory_order_relaxed)) published_.store(fraction, std::memory_order_relaxed);
}

}  // namespace pelm
