/*
 * Turns the trigger calls of a parking volume into progress on a HUD gauge, then freezes the
 * vehicle and starts the trash animation when the gauge is full. Enter resets the gauge and starts
 * the sound, stay adds to the gauge, and exit undoes what enter did. The progress has no member
 * here: it is the fill amount of the HUD's ParkingImage. Once complete() has set done_, which is
 * not cleared here, the three handlers return at once.
 */
#include "missions/ParkingPoint.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/NewGamePlayUI.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "world/TrashAnimHandler.h"

namespace tr {

namespace {

bool is_player(const Collider& other) { return other.object().tag() == "Player"; }

// Reports a missing HUD; on_trigger_exit and complete() read the instance directly and pass over a
// null one without a report.
NewGamePlayUI* result_screens() {
  NewGamePlayUI* ui = NewGamePlayUI::instance.get();
  if (ui == nullptr) {
    report_error("ParkingPoint", "no NewGamePlayUI in the scene; the parking gauge is not shown");
  }
  return ui;
}

}  // namespace

void ParkingPoint::describe(Describe<ParkingPoint>& d) {
  d.name("ParkingPoint");
  d.field("TrashBasket", &ParkingPoint::TrashBasket);
  d.field("ParkingCollider", &ParkingPoint::ParkingCollider);
  d.field("Arrow", &ParkingPoint::Arrow);
  d.field("Sprites", &ParkingPoint::Sprites);
}

void ParkingPoint::on_trigger_enter(Collider& other) {
  if (done_ || !is_player(other)) {
    return;
  }
  if (Arrow) {
    Arrow->set_active(false);
  }
  if (NewGamePlayUI* ui = result_screens()) {
    if (ui->ParkingImage) {
      ui->ParkingImage->set_enabled(true);
      ui->ParkingImage->set_fill_amount(0.0F);
    }
    if (ui->ParkingAudio) {
      ui->ParkingAudio->stop();
      ui->ParkingAudio->play();
    }
  }
}

void ParkingPoint::on_trigger_stay(Collider& other) {
  if (done_ || !is_player(other)) {
    return;
  }
  NewGamePlayUI* ui = result_screens();
  // With no HUD or no gauge image the bay cannot be completed, as the fill amount is the only
  // count of the stay calls.
  if (ui == nullptr || !ui->ParkingImage) {
    return;
  }
  Image& gauge = *ui->ParkingImage;
  // Needed again here: if the vehicle has several player colliders, one of them leaving empties
  // and hides the gauge while others still stay. Their next call shows it again, filling from 0.
  gauge.set_enabled(true);
  gauge.set_fill_amount(gauge.fill_amount() + kFillPerStay);
  // The gauge holds 0..1; the 143rd step brings it to 1.001, which it keeps as 1.
  if (gauge.fill_amount() >= 1.0F) {
    complete();
  }
}

void ParkingPoint::complete() {
  // Calls still queued for this step (a second player collider, the volume's exit as it
  // is switched off) find the bay done.
  done_ = true;
  NewGamePlayUI* ui = NewGamePlayUI::instance.get();
  if (ui != nullptr && ui->ParkingImage) {
    ui->ParkingImage->set_enabled(false);
  }
  SceneObject* car = GameplayHandler::instance ? GameplayHandler::instance->playerCar.get() : nullptr;
  // A missing vehicle or body skips only the freeze; the remaining steps still run.
  if (RigidBody* body = car != nullptr ? car->get_component<RigidBody>() : nullptr) {
    body->set_kinematic(true);
  }
  if (TrashBasket) {
    TrashBasket->set_active(false);
  }
  if (Sprites) {
    Sprites->set_active(false);
  }
  if (TrashAnimHandler::instance) {
    TrashAnimHandler::instance->PlayAllTrashAnim();
  } else {
    report_error("ParkingPoint", "no TrashAnimHandler in the scene; the collection cannot start");
  }
  if (ui != nullptr && ui->ParkingAudio) {
    ui->ParkingAudio->stop();
  }
  if (ParkingCollider) {
    ParkingCollider->set_enabled(false);
  }
}

void ParkingPoint::on_trigger_exit(Collider& other) {
  if (done_ || !is_player(other)) {
    return;
  }
  if (Arrow) {
    Arrow->set_active(true);
  }
  if (NewGamePlayUI* ui = NewGamePlayUI::instance.get()) {
    if (ui->ParkingImage) {
      ui->ParkingImage->set_fill_amount(0.0F);
      ui->ParkingImage->set_enabled(false);
    }
    if (ui->ParkingAudio) {
      ui->ParkingAudio->stop();
    }
  }
}

}  // namespace tr
