/*
 * Runs the search as a small state machine. Start either settles a number at once or folds the
 * text and sets the range of positions; Scan then goes through that range in slices and appends
 * hits in rising order. TakeSteps turns the steps waiting in FWaiting into moves of FCurrent,
 * after each slice and after each Step.
 */
#include "MenuFind.h"

#include <QStringList>
#include <algorithm>
#include <utility>

#include "CommButtonMenu.h"
#include "FoldClasses.h"

namespace {

// A record's number as the text gives it: decimal digits, none more than a
// record count can have; 0 when it is not one.
int NumberOf(const QString& digits) {
  // The largest int has ten digits, so ten must pass here; they fit a qint64, and the comparison
  // below rejects what an int cannot hold.
  if (digits.isEmpty() || digits.size() > 10) return 0;
  for (const QChar c : digits)
    if (c < u'0' || c > u'9') return 0;
  const qint64 number = digits.toLongLong();
  return number > INT32_MAX ? 0 : static_cast<int>(number);
}

}  // namespace

void TMenuFind::Clear() {
  std::vector<int> hits = std::move(FHits);
  hits.clear();
  *this = TMenuFind();
  FHits = std::move(hits);  // its memory kept for the next search
}

void TMenuFind::Start(const TCommButtonMenu& store, const QString& text) {
  Clear();
  FStore = &store;
  FPages = store.PageCount();
  FEmpty = text.isEmpty();
  if (FEmpty || FindNumber(text)) return;
  const TFoldClasses& classes = TFoldClasses::Get();
  for (const QChar c : text) {
    const std::uint8_t folded = classes.ClassOf(c);
    // The way out here leaves FTotal and FScanned both 0, so Done holds at once and Status says
    // "no hit" without a name being read. A text longer than the capacity ends here too.
    if (folded == 0 || FFolded.size() == TShortString::Capacity) {
      FNoName = true;  // no name holds the text
      return;
    }
    FFolded.push_back(static_cast<char>(folded));
  }
  FTotal = FPages + store.ButtonCount();
  FWaiting = 1;  // the first hit, when it is found
}

// True means that the text has the form of a number search, even if no record has that number:
// "#0" and "#abc" end without hits and are not looked for among the names.
bool TMenuFind::FindNumber(const QString& text) {
  const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  bool pages = true, buttons = true;
  QString digits;
  if (words.size() == 1 && words[0].startsWith(u'#')) {
    digits = words[0].mid(1);
  } else if (words.size() == 2 && (words[0].compare(u"page", Qt::CaseInsensitive) == 0 ||
                                   words[0].compare(u"button", Qt::CaseInsensitive) == 0)) {
    // Four letters can only be "page" here, as the other word let through has six.
    pages = words[0].size() == 4;
    buttons = !pages;
    digits = words[1].startsWith(u'#') ? words[1].mid(1) : words[1];
  } else {
    return false;
  }
  FByNumber = true;
  const int number = NumberOf(digits);
  if (number < 1) return true;
  if (pages && number <= FPages) FHits.push_back(number - 1);
  // Button positions follow the pages: with 68 pages, "button 41" becomes 68 + 41 - 1 = 108, which
  // HitAt turns back into 108 - 68 + 1 = 41.
  if (buttons && number <= FStore->ButtonCount()) FHits.push_back(FPages + number - 1);
  if (!FHits.empty()) FCurrent = 0;
  return true;
}

bool TMenuFind::Scan(int records) {
  const TFoldClasses& classes = TFoldClasses::Get();
  const std::string_view wanted = FFolded;
  // The difference is compared, not the sum, so that FScanned + records is formed only when it
  // stays below FTotal and cannot overflow.
  const int end = FTotal - FScanned > records ? FScanned + records : FTotal;
  // The name's classes, then the text looked for among them.
  const auto holds = [&](std::string_view name) {
    if (name.size() < wanted.size()) return false;
    char folded[TShortString::Capacity];
    for (std::size_t i = 0; i < name.size(); ++i) folded[i] = static_cast<char>(classes.OfByte(name[i]));
    return std::string_view(folded, name.size()).find(wanted) != std::string_view::npos;
  };
  // A slice may span both kinds: with 10 pages, FScanned 8 and end 14, this loop reads pages 8 and
  // 9, and the next one buttons 0 to 3.
  for (int p = FScanned; p < std::min(end, FPages); ++p)
    if (holds(FStore->Pages(p).Name.Text())) FHits.push_back(p);
  for (int p = std::max(FScanned, FPages); p < end; ++p)
    if (holds(FStore->Buttons(p - FPages).Name.Text())) FHits.push_back(p);
  FScanned = end;
  TakeSteps();
  return Done();
}

void TMenuFind::Step(bool forward) {
  // Until the first hit FWaiting still holds the step to it, and one more would carry past it.
  if (FCurrent < 0) return;
  FWaiting += forward ? 1 : -1;
  TakeSteps();
}

// A step wraps only once the search is done, since the last hit is not known before. With 3 hits
// so far, FCurrent 2 and FWaiting 2, nothing moves; one more hit moves FCurrent to 3 and leaves
// one step waiting. An opposite step cancels one that waits.
void TMenuFind::TakeSteps() {
  const int found = HitCount();
  while (FWaiting > 0) {
    if (FCurrent + 1 < found)
      ++FCurrent;
    else if (Done() && found > 0)
      FCurrent = 0;
    else
      break;
    --FWaiting;
  }
  while (FWaiting < 0) {
    if (FCurrent > 0)
      --FCurrent;
    else if (Done() && found > 0)
      FCurrent = found - 1;
    else
      break;
    ++FWaiting;
  }
  // Without hits the first step from Start could never be taken, and it is dropped here.
  if (Done()) FWaiting = 0;
}

TMenuFind::THit TMenuFind::HitAt(int position) const {
  return position < FPages ? THit{TKind::Page, position + 1} : THit{TKind::Button, position - FPages + 1};
}

std::optional<TMenuFind::THit> TMenuFind::Current() const {
  if (FCurrent < 0) return std::nullopt;
  return HitAt(FHits[static_cast<std::size_t>(FCurrent)]);
}

QString TMenuFind::Status() const {
  if (FEmpty) return {};
  const std::optional<THit> hit = Current();
  if (!hit) return Done() ? QStringLiteral("no hit") : QStringLiteral("searching\u2026");
  const bool page = hit->Kind == TKind::Page;
  const QString named = (page ? QStringLiteral("page ") : QStringLiteral("button ")) + QString::number(hit->Number);
  if (FByNumber) return named + QStringLiteral(" of ") + QString::number(page ? FPages : FStore->ButtonCount());
  return named + QStringLiteral(": %1 of %2 %3%4")
                     .arg(QString::number(FCurrent + 1), QString::number(HitCount()),
                          HitCount() == 1 ? QStringLiteral("hit") : QStringLiteral("hits"),
                          Done() ? QString() : QStringLiteral(" so far"));
}
