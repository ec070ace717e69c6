/*
 * Looks at X11 events before Qt handles them and turns those the reader recognises into queued
 * handler calls. Install is the way in, as the constructor is private: it returns null without an
 * X11 display, otherwise a registered filter. The filter unregisters itself when destroyed, so the
 * caller must keep the returned pointer for as long as messages are wanted.
 */
#include "ui/shell/posted_message_filter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

namespace korvane {

std::unique_ptr<TPostedMessageFilter> TPostedMessageFilter::Install(QObject& context,
                                                                    THandler handler) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->display() == nullptr) return nullptr;
  std::unique_ptr<TPostedMessageFilter> filter(
      new TPostedMessageFilter(x11->display(), context, std::move(handler)));
  QCoreApplication::instance()->installNativeEventFilter(filter.get());
  return filter;
}

TPostedMessageFilter::TPostedMessageFilter(Display* display, QObject& context, THandler handler)
    : reader_(display), context_(&context), handler_(std::move(handler)) {}

TPostedMessageFilter::~TPostedMessageFilter() {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeNativeEventFilter(this);
}

bool TPostedMessageFilter::nativeEventFilter(const QByteArray& eventType, void* message,
                                             qintptr* /*result*/) {
  if (eventType != "xcb_generic_event_t") return false;
  const std::optional<TPostedMessage> posted = reader_.Read(message);
  // An event that is no posted message, or one that comes after the context is gone, is left to
  // Qt.
  if (!posted || !context_) return false;
  // Handler and message are captured by value, so the queued call needs nothing from this filter
  // when it runs.
  QMetaObject::invokeMethod(
      context_, [handler = handler_, posted = *posted] { handler(posted); }, Qt::QueuedConnection);
  return true;
}

}  // namespace korvane
