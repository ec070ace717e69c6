#include "ui/shell/qt_one_shot_timer.h"

#include <QTimer>
#include <utility>

namespace korvane {
namespace {

class TQtOneShotTimer final : public TOneShotTimer {
 public:
  TQtOneShotTimer() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // Taken first: the call may start the timer again, or free it.
      const TFired fired = std::exchange(fired_, nullptr);
      if (fired) fired();
    });
  }

  void Start(uint32_t ms, TFired fired) override {
    fired_ = std::move(fired);
    timer_.start(static_cast<int>(ms));
  }
  void Stop() override {
    timer_.stop();
    fired_ = nullptr;
  }

 private:
  QTimer timer_;
  TFired fired_;
};

}  // namespace

std::unique_ptr<TOneShotTimer> CreateQtOneShotTimer() {
  return std::make_unique<TQtOneShotTimer>();
}

}  // namespace korvane
