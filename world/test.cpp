/*
 * Passes the registered PlayAnim call on to the shared TrashAnimHandler, doing nothing when there
 * is no instance.
 */
#include "world/test.h"

#include "world/TrashAnimHandler.h"

namespace tr {

void test::describe(Describe<test>& d) {
  d.name("test");
  d.handler("PlayAnim", &test::PlayAnim);
}

void test::PlayAnim() {
  if (TrashAnimHandler* handler = TrashAnimHandler::instance.get()) {
    handler->PlayAllTrashAnim();
  }
}

}  // namespace tr
