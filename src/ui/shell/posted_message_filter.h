#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/x11/x11_posted_message.h"

class QObject;

namespace korvane {

// Hands the window messages that other programs post to this program's windows to a handler,
// on the GUI thread's loop after the event: the handler may open dialogs, which a native event
// filter must not.
class TPostedMessageFilter final : public QAbstractNativeEventFilter {
 public:
  using THandler = std::function<void(const TPostedMessage& message)>;

  // None where the windows are not on X11. The handler runs while `context` exists.
  static std::unique_ptr<TPostedMessageFilter> Install(QObject& context, THandler handler);
  ~TPostedMessageFilter() override;
  TPostedMessageFilter(const TPostedMessageFilter&) = delete;
  TPostedMessageFilter& operator=(const TPostedMessageFilter&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  TPostedMessageFilter(Display* display, QObject& context, THandler handler);

  TX11PostedMessageReader reader_;
  QPointer<QObject> context_;
  THandler handler_;
};

}  // namespace korvane
