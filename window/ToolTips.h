// The tooltips of the window, in words, made from the store's records when
// the pointer rests on something: what a preview's cell holds, what a
// button is, what a page is.
#pragma once

#include <QString>

class TCommButtonMenu;
class TMenuDifferences;

// The cell of a page's variant: its number and both slots, each a button
// number and name, "empty", or a number that names no button.
QString CellTip(const TCommButtonMenu& menu, int page, int variant, int cell);
// A thumbnail: button number (0 for "None"), name, IconId, TechReq and the
// page it opens.
QString ButtonTip(const TCommButtonMenu& menu, int button);
// A line of ButtonList: the button's number (1-based), which the cells,
// the other tooltips, the find bar and tavrin-menu use, beside the line's
// 0-based position that the line starts with.
QString ButtonLineTip(int line);
// A page: its name, id, parent and the filled slots of each variant; with
// differences, also how many of its cells differ from the default menu.
QString PageTip(const TCommButtonMenu& menu, int page, const TMenuDifferences* differences);
