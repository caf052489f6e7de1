#include "flow/StoreController.h"

#include "common/Adverts.h"
#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "flow/AutoFire.h"
#include "flow/CashLabel.h"

namespace game {

namespace {

struct Gun {
    const char* priceText;
    int price;
    const prefs::Key* owned; // gun 1 has no key: always owned
};
// Gun 1's price is written although its price display is hidden.
const Gun kGuns[5] = {{},
                      {"10000", 0, nullptr},
                      {"15000", 15000, &prefs::kGp2},
                      {"20000", 20000, &prefs::kGp3},
                      {"25000", 25000, &prefs::kGp4}};

constexpr const char* kOwnedText = "OWNED";

// Gun 1 is answered first because its key pointer is null. Numbers outside 1-4 give false without
// reaching the table.
bool owned(const engine::Preferences& store, int gun) {
    return gun == 1 || (gun >= 2 && gun <= 4 && store.read(*kGuns[gun].owned) == 1);
}

void setText(const engine::Ref<engine::UiText>& t, std::string s) {
    if (engine::UiText* text = t.get()) text->text = std::move(s);
}
void setFace(const engine::Ref<engine::UiButton>& b, const engine::SpriteRef& s) {
    if (engine::UiButton* button = b.get()) button->sprite = s;
}
} // namespace

// Rejects a bad number before touching the display, as both the table and the description array
// are indexed with it.
bool StoreController::showGun(int gun) {
    if (gun < 1 || gun > 4) return false;
    const engine::SpriteRef* descriptions[5] = {nullptr, &Gun1Description, &Gun2Description, &Gun3Description,
                                                &Gun4Description};
    // A gun already bought says so rather than asking its price again.
    setText(Price, gun > 1 && owned(prefs(), gun) ? kOwnedText : kGuns[gun].priceText);
    // Only ever hides the button, so a caller moving away from gun 1 must turn it on first, as
    // Change() does.
    if (gun == 1) setActive(PriceButton, false);
    if (engine::UiImage* d = GunDescription.get()) d->sprite = *descriptions[gun];
    setFace(Buy, owned(prefs(), gun) ? Missions : Purchase);
    return true;
}

void StoreController::onCreate() {
    setText(DollarText, cashText(prefs()));
    ActiveGun = prefs().read(prefs::kGunNumber);
    showGun(ActiveGun);
    const engine::SpriteRef* faces[3] = {&gun2prchsd, &gun3prchsd, &gun4prchsd};
    const engine::Ref<engine::UiButton>* buttons[3] = {&Gun2, &Gun3, &Gun4};
    for (int gun = 2; gun <= 4; ++gun)
        if (owned(prefs(), gun)) setFace(*buttons[gun - 2], *faces[gun - 2]);
    if (Adverts* ads = Adverts::Instance(world())) ads->showBanner();
}

void StoreController::onFrame() {
    if (input().keyDown(engine::Key::Escape)) back();
}

void StoreController::back() {
    engine().scenes().load("MainMenu");
}

void StoreController::Change(int i) {
    // Clears a refusal message that belonged to the gun shown before.
    emptyString();
    // Must come before showGun(), which hides it again for gun 1.
    setActive(PriceButton, true);
    ActiveGun = i;
    // The showcase gets the number before showGun() checks its range.
    if (engine::SceneObject* showcase = world().findWithTag("Player"))
        if (auto* autoFire = showcase->getComponent<AutoFire>()) autoFire->ChangeGuns(i);
    if (!showGun(i)) return;
    // Selecting a gun chooses it only when it is owned; an unowned one is just shown.
    if (owned(prefs(), i)) prefs().write(prefs::kGunNumber, i);
}

void StoreController::LoadLevel() {
    engine::UiButton* buy = Buy.get();
    // The sprite comparison stands in for an ownership test, so Missions and Purchase must be
    // different sprites. Without a Buy button the call goes to PurchaseGun().
    if (buy && buy->sprite == Missions)
        engine().scenes().load("Levels");
    else
        PurchaseGun();
}

void StoreController::PurchaseGun() {
    if (ActiveGun < 2 || ActiveGun > 4) return;
    const Gun& gun = kGuns[ActiveGun];
    std::string message;
    if (owned(prefs(), ActiveGun)) {
        message = "Gun already owned";
    } else if (prefs().read(prefs::kCash) < gun.price) {
        message = "You Don't have enough money";
    } else {
        prefs().write(*gun.owned, 1);
        Transaction(gun.price);
        setFace(Buy, Missions);
        const engine::SpriteRef* faces[3] = {&gun2prchsd, &gun3prchsd, &gun4prchsd};
        const engine::Ref<engine::UiButton>* buttons[3] = {&Gun2, &Gun3, &Gun4};
        setFace(*buttons[ActiveGun - 2], *faces[ActiveGun - 2]);
        prefs().write(prefs::kGunNumber, ActiveGun);
        // The new balance and the bought gun show at once, not only when the store next opens.
        setText(DollarText, cashText(prefs()));
        setText(Price, kOwnedText);
        return;
    }
    setText(Info, message);
    callLater("emptyString", 3);
}

void StoreController::Transaction(int amount) {
    prefs().write(prefs::kCash, prefs().read(prefs::kCash) - amount);
}

void StoreController::emptyString() {
    setText(Info, "");
}

ENGINE_COMPONENT(StoreController) {
    t.about("the gun store: browse the four guns, buy guns 2 to 4 with cash and choose the one to play with");
    ENGINE_FIELD(DollarText).about("the cash display");
    ENGINE_FIELD(Price).about("the shown gun's price");
    ENGINE_FIELD(GunDescription).about("the picture describing the shown gun");
    ENGINE_FIELD(Gun1Description).about("gun 1's description picture");
    ENGINE_FIELD(Gun2Description).about("gun 2's description picture");
    ENGINE_FIELD(Gun3Description).about("gun 3's description picture");
    ENGINE_FIELD(Gun4Description).about("gun 4's description picture");
    ENGINE_FIELD(Missions).about(
        "the Buy button's face when the shown gun is owned: it then opens the mission select");
    ENGINE_FIELD(Purchase).about("the Buy button's face when the shown gun is for sale");
    ENGINE_FIELD(gun2prchsd).about("gun 2's select button face once owned");
    ENGINE_FIELD(gun3prchsd).about("gun 3's select button face once owned");
    ENGINE_FIELD(gun4prchsd).about("gun 4's select button face once owned");
    ENGINE_FIELD(ActiveGun).about("the gun shown, 1 to 4");
    ENGINE_FIELD(Info).about("a one-line message, cleared after 3 seconds");
    ENGINE_FIELD(Buy).about("the Buy button");
    ENGINE_FIELD(Gun2).about("gun 2's select button");
    ENGINE_FIELD(Gun3).about("gun 3's select button");
    ENGINE_FIELD(Gun4).about("gun 4's select button");
    ENGINE_FIELD(PriceButton).about("the price display, hidden for gun 1");
    t.op("Change", &StoreController::Change);
    t.op("LoadLevel", &StoreController::LoadLevel);
    t.op("back", &StoreController::back);
    t.op("PurchaseGun", &StoreController::PurchaseGun);
    t.op("Transaction", &StoreController::Transaction);
    t.op("emptyString", &StoreController::emptyString);
}

} // namespace game
