// Brings mouse-button releases to the previews the way the editor wants
// them: a release of the left button goes to the preview it was pressed on,
// wherever the pointer is by then; a release of any other button goes to
// the preview under the pointer, wherever it was pressed. Qt itself holds
// the mouse on the widget pressed first until every button is up, so the
// router reads the presses and releases where they reach the window, before
// that hold applies, and reports each release to its preview.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class TPreviewLabel;

class TMouseUpRouter : public QObject {
 public:
  // Routes the releases that reach the top-level widget's window.
  explicit TMouseUpRouter(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TPreviewLabel* PreviewAt(QPoint windowPos) const;

  QWidget& FWindow;
  QPointer<TPreviewLabel> FLeftPressed;  // the preview that holds the left button
};
