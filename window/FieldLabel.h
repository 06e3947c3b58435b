// A value label of the "Buttons" tab (TechReq, Next) whose value can be
// edited where it stands: a double click on it, or F2 while it has the
// keyboard focus, puts its editor in its place; Enter there keeps the
// value, Escape gives it up, and so does the focus going elsewhere; then
// the label is back. Until an edit begins it is the form's plain label,
// drawn as a QLabel draws it, with a focus frame only while it has the
// focus.
#pragma once

#include <QLabel>
#include <functional>

class TFieldLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // The editor, a sibling of the label shown only while editing. begin
  // fills it and says whether an edit may begin; commit takes its value.
  void SetEditor(QWidget* editor, std::function<bool()> begin, std::function<void()> commit);
  bool Editing() const { return FEditing; }

  // An edit begun; ended keeping the value; given up.
  void Begin();
  void Commit();
  void Cancel();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The editor's Enter, Escape and loss of the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The label back in the editor's place, with the focus when the editor
  // had it.
  void End();

  QWidget* FEditor = nullptr;
  std::function<bool()> FBegin;
  std::function<void()> FCommit;
  bool FEditing = false;
};
