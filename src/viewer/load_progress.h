#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace pelm {

/// How far the load of one file is. A load shows it wherever the count of its work is known before the work: the
/// file's images once its header is read, and within the read of one record the steps of a loop that states its count.
/// Each image of the file counts alike, so a record of many frames takes their share, and a loop divides its record's
/// share evenly among its steps.
///
/// The pipeline tells it on its own threads; `Fraction` may be read on any other, at any pace, and never waits for
/// them.
class Load_Progress {
public:
    /// For the next file: nothing is known of it.
    void Restart();

    /// The record whose pixels are read now brings `reading` images after `before` others, of the `total` that the file
    /// brings. Its loops start anew.
    void Images(int64_t before, int64_t reading, int64_t total);

    /// A loop of the record's read will make `steps` steps; those made before it are not its own.
    void Range(int steps);

    /// Steps that do not belong to a stated loop, or go beyond its count, move nothing.
    void Step(float steps);

    /// From 0 to 1, never less than it was for the same file. None until the file's images are known.
    std::optional<double> Fraction() const;

private:
    void Publish();

    static constexpr int32_t Unknown = -1;
    static constexpr double Scale = 1e6;  ///< the published fraction is held in millionths

    std::mutex mutex_;  ///< among the pipeline's threads only
    int64_t before_ = 0;
    int64_t reading_ = 0;
    int64_t total_ = 0;
    int range_ = 0;
    double steps_ = 0;
    std::atomic<int32_t> published_ = Unknown;
};

}  // namespace pelm
