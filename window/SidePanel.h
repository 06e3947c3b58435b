// A panel beside the previews of the "Pages" tab, hidden until asked for: a
// question, a line saying what was found, and the lines found. A line is
// chosen with a click or with Enter; Escape closes the panel, and the focus
// goes back where it was when the panel opened. The uses panel and the
// problems panel are two of these.
#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QLabel;
class TUniformListView;

class TSidePanel : public QWidget {
  Q_OBJECT

 public:
  explicit TSidePanel(QAbstractItemModel* model, QWidget* parent = nullptr);

  void SetHeading(const QString& text);
  void SetStatus(const QString& text);
  QLabel* Heading() const { return FHeading; }
  QLabel* Status() const { return FStatus; }
  TUniformListView* List() const { return FList; }

  // Shows the panel with the keyboard's focus on its lines.
  void Open();
  // Hides the panel; the focus, when it was on the panel, goes back to
  // where it was before Open.
  void Close();

 signals:
  void Chosen(int row);
  // Open or Close showed or hid the panel, before the focus moved.
  void ShownOrHidden();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* FHeading;
  QLabel* FStatus;
  TUniformListView* FList;
  QPointer<QWidget> FFocusBefore;
};
