#include "ToolTips.h"

#include <QTextDocument>

#include "AnsiText.h"
#include "CommPanelButtons.h"
#include "MenuDifferences.h"

namespace {

QString Number(int n) { return QString::number(n); }

// A tooltip shows as rich text when it looks like some; names with "<" in
// them stay as they are.
QString Plain(const QString& text) {
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

// A page number (1-based) as a reference: its name when the menu has it.
QString PageReference(const TCommButtonMenu& menu, int number) {
  if (number == 0) return QStringLiteral("none");
  if (number > menu.PageCount()) return Number(number) + QStringLiteral(", not in this menu");
  return Number(number) + ' ' + AnsiToQString(menu.Pages(number - 1).Name.Text());
}

// What a slot holds.
QString SlotText(const TCommButtonMenu& menu, int button) {
  if (button == 0) return QStringLiteral("empty");
  if (button < 0 || button > menu.ButtonCount()) return Number(button) + QStringLiteral(", no such button");
  return Number(button) + ' ' + AnsiToQString(menu.Buttons(button - 1).Name.Text());
}

// How many cells of the page differ from the default menu.
QString DifferenceText(const TCommButtonMenu& menu, int page, const TMenuDifferences& differences) {
  if (!differences.Compared(menu, page)) return QStringLiteral("Not in the default menu");
  const int cells = differences.Page(menu, page).Count();
  if (cells == 0) return QStringLiteral("As in the default menu");
  return cells == 1 ? QStringLiteral("1 cell differs from the default")
                    : Number(cells) + QStringLiteral(" cells differ from the default");
}

}  // namespace

// Every part is put in with one arg(), so that a name holding "%1" stays as
// it is.
QString CellTip(const TCommButtonMenu& menu, int page, int variant, int cell) {
  const TCommPage& p = menu.Pages(page);
  return Plain(QStringLiteral("%1, cell %2\nFirst slot: %3\nSecond slot: %4")
                   .arg(QLatin1String(VariantNames[variant]), Number(cell), SlotText(menu, p.Cells[variant][cell][0]),
                        SlotText(menu, p.Cells[variant][cell][1])));
}

QString ButtonTip(const TCommButtonMenu& menu, int button) {
  if (button == 0) return QStringLiteral("None: empties a slot");
  const TCommButton& b = menu.Buttons(button - 1);
  return Plain(QStringLiteral("Button %1\nIconId %2, TechReq %3\nOpens page: %4")
                   .arg(SlotText(menu, button), Number(b.IconId), Number(b.TechReq), PageReference(menu, b.NextPage)));
}

QString ButtonLineTip(int line) { return QStringLiteral("Button %1, line %2").arg(Number(line + 1), Number(line)); }

QString PageTip(const TCommButtonMenu& menu, int page, const TMenuDifferences* differences) {
  const TCommPage& p = menu.Pages(page);
  QStringList filled;
  for (int v = 0; v < VariantCount; ++v) {
    int count = 0;
    for (int c = 0; c < CellCount; ++c)
      for (int s = 0; s < SlotCount; ++s) count += p.Cells[v][c][s] != 0;
    filled.append(QLatin1String(VariantNames[v]) + ' ' + Number(count));
  }
  QString tip = QStringLiteral("Page %1\nId %2, parent: %3\nFilled slots: %4")
                    .arg(PageReference(menu, page + 1), Number(p.Id), PageReference(menu, p.Parent),
                         filled.join(QStringLiteral(", ")));
  if (differences) tip += '\n' + DifferenceText(menu, page, *differences);
  return Plain(tip);
}
