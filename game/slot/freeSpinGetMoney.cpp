/*
 * Builds the popup that shows an amount and closes itself. create() runs init(), which stores the
 * text and starts the scene load; _Load() fills the layout and starts the close timer. The OK
 * button and the timer both end in onClose().
 */
#include "game/slot/freeSpinGetMoney.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQSound.h"

freeSpinGetMoney* freeSpinGetMoney::create(const std::string& amount) {
    auto* popup = new freeSpinGetMoney();
    if (!popup->init(amount)) {
        // The object came from new and is not autoreleased yet, so a failed init must drop that
        // one reference here.
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool freeSpinGetMoney::init(const std::string& amount) {
    if (!ZQShowLayer::init()) return false;
    // Stored before _LoadScene(), because _Load() reads amount_ for the label.
    amount_ = amount;
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
    ZQSound::getInstance()->playrEffic(effic_FreeSpinWin);
    _LoadScene();
    return true;
}

void freeSpinGetMoney::_Load() {
    // Without its layout the popup still goes after 5 s, so the queue goes on.
    if (engine::Node* layout = engine::LayoutLoader::loadNode(kLayout)) {
        addChild(layout);
        if (auto* ok = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout, "btn_ok"))) {
            ok->setZoomScale(-0.1f);
            ok->setPressedActionEnabled(true);
            ok->addClickEventListener([this](engine::Ref*) { onClose(this); });
        }
        if (auto* text = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(layout, "txt_content")))
            text->setUILabelString(amount_);
    } else {
        engine::log("freeSpinGetMoney: layout missing: %s", kLayout);
    }
    // Started outside the layout branch, so it runs whether or not there is a button to press.
    runAction(engine::Sequence::create(
        {engine::Delay::create(kAutoClose), engine::Call::create([this] { onClose(this); })}));
}
