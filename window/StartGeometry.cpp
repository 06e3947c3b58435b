/*
 * Shrinks the designed size where needed, then centres it.
 */
#include "StartGeometry.h"

QRect StartGeometry(QSize designed, const QRect& available) {
  QRect start({}, designed.boundedTo(available.size()));
  start.moveTopLeft(available.center() - start.center());
  return start;
}
