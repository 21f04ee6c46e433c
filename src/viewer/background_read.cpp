#include "viewer/background_read.h"

#include "image/reader.h"
#include "platform/application.h"
#include "viewer/sink.h"

namespace pelm {
namespace {

// In hundredths of a step, so that the count can be atomic; the pipeline steps on the thread of the read.
std::atomic<int64_t> steps_made = 0;
std::atomic<int> steps_expected = 0;

void Count_Step(float steps) { steps_made += static_cast<int64_t>(steps * 100); }
void Expect_Steps(int steps) { steps_expected = steps; }

}  // namespace

void Background_Read::Start(std::function<File_Read()> read, std::function<void(File_Read)> done) {
    Wait();
    steps_made = 0;
    steps_expected = 0;
    Progress_Hook = Count_Step;
    Progress_Range_Hook = Expect_Steps;
    started_ = std::chrono::steady_clock::now();
    const std::weak_ptr<Background_Read*> alive = alive_;
    thread_ = std::thread([read = std::move(read), done = std::move(done), alive] {
        auto result = std::make_shared<File_Read>(read());
        // The messages of the read were queued before this, and are shown first.
        Application_Post([alive, result, done] {
            if (const auto self = alive.lock()) (*self)->Finish(result, done);
        });
    });
}

void Background_Read::Finish(std::shared_ptr<File_Read> result, const std::function<void(File_Read)>& done) {
    Wait();
    Sink_Show_Waiting();
    done(std::move(*result));
}

void Background_Read::Wait() {
    if (!thread_.joinable()) return;
    thread_.join();
    Progress_Hook = nullptr;
    Progress_Range_Hook = nullptr;
}

float Background_Read::Steps_Made() const { return static_cast<float>(steps_made) / 100; }
int Background_Read::Steps_Expected() const { return steps_expected; }

}  // namespace pelm
