/*
 * Keeps the record of player and game that the screens share, together with the text table, the
 * request signatures and the stored switches. getInstance builds it on first use, and the
 * constructor takes the keys and the app version at that moment. Plain fields last as long as the
 * record, while the switches go through the key-value store and have defaults until first set.
 */
#include "game/framework/ZQMData.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Settings.h"
#include "game/framework/Md5.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/ZQPlatform.h"

namespace {

// A function-local static is ready whenever it is first asked for, whatever order the files'
// statics are set up in.
ZQMData*& instanceSlot() {
    static ZQMData* instance = nullptr;
    return instance;
}

// The record lives for the whole run; a fresh engine (each test) starts a fresh one.
engine::ResetHook resetHook(
    100,
    [](const engine::EnginePaths&) {
        delete instanceSlot();
        // Without this the next getInstance would return the deleted record. Pointers kept from
        // before the reset are no longer valid.
        instanceSlot() = nullptr;
    },
    [] {
        delete instanceSlot();
        instanceSlot() = nullptr;
    });

engine::KeyValueStore& store() { return engine::KeyValueStore::instance(); }

} // namespace

const char* ZQMData::levelTypeName(LevelType type) {
    switch (type) {
    case Multi: return "Multi";
    case Single: return "Single";
    default: return "Main";
    }
}

ZQMData* ZQMData::getInstance() {
    ZQMData*& slot = instanceSlot();
    if (!slot) slot = new ZQMData();
    return slot;
}

ZQMData::ZQMData() {
    const engine::Settings& settings = engine::Settings::get();
    signingKey_ = settings.signingKey();
    storeKey_ = settings.storeKey();
    appVersion = ZQPlatform::getVERSION();
}

// The field is set before the post, so listeners can read the new value from the record; the three
// setters below keep the same order.
void ZQMData::updateMoney(int value) {
    money = value;
    ZQNotification::post("N_SETMONEY");
}

void ZQMData::updateChip(const std::string& value) {
    chip = value;
    ZQNotification::post("N_SETCHIP");
}

void ZQMData::updatelevel(int value) {
    level = value;
    ZQNotification::post("N_SETLEVEL");
}

void ZQMData::updateVipLevel(const std::string& value) {
    vipLevel = value;
    ZQNotification::post("N_SETVIPLEVEL");
}

// Setting the same type twice makes last and current equal: after Main, Multi, Multi the last type
// is Multi, not Main.
void ZQMData::setCurrentLevelsType(LevelType type) {
    lastLevelType_ = currentLevelType_;
    currentLevelType_ = type;
}

void ZQMData::setCurrentLevels(int levelNumber, LevelType type) {
    currentLevel_ = levelNumber;
    setCurrentLevelsType(type);
}

void ZQMData::LoadXMl() {
    textTable_.clear();
    textTable_ = engine::FileUtils::instance().readPropertyList("chines.xml");
}

// Until LoadXMl has run the table is empty and every key gives "". The text is returned as a copy,
// so it survives a reload.
std::string ZQMData::ReadXMl(const std::string& key) const {
    auto it = textTable_.find(key);
    if (it == textTable_.end()) {
        engine::log("chines dont find key:%s", key.c_str());
        return "";
    }
    return it->second.asString();
}

// Depends on userCode as it is now, so the user code has to be filled in before a request is
// signed.
std::string ZQMData::md5key() const { return Md5::hex(userCode + signingKey_); }

std::string ZQMData::md5WithKey(const std::string& text) const { return Md5::hex(text + signingKey_); }

std::string ZQMData::getZQWiritePath() {
    std::string path = engine::FileUtils::instance().writablePath();
    size_t slash = path.rfind('/');
    // "/data/files/" gives "/data/files/assets/", but "/data/files" loses its last part and gives
    // "/data/assets/". Without any slash the result is "assets/".
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + "assets/";
}

bool ZQMData::GetIsShare() const { return store().getBool("isShare", true); }
void ZQMData::SetIsShare(bool on) {
    store().setBool("isShare", on);
    // Flushed at once, unlike SetBackIsPlay and SetEfficIsPlay, which only set the value.
    store().flush();
}

bool ZQMData::GetBackIsPlay() const { return store().getBool("BackIsPlay", true); }
void ZQMData::SetBackIsPlay(bool on) { store().setBool("BackIsPlay", on); }

bool ZQMData::GetEfficIsPlay() const { return store().getBool("efficIsPlay", true); }
void ZQMData::SetEfficIsPlay(bool on) { store().setBool("efficIsPlay", on); }

bool ZQMData::getActivityWinShow() const { return store().getBool("ActivityWinShow", true); }
void ZQMData::setActivityWinShow(bool on) {
    store().setBool("ActivityWinShow", on);
    store().flush();
}

int ZQMData::getFirstCardLevTip() const { return store().getInt("FirstCardLevTip", 0); }
void ZQMData::setFirstCardLevTip(int value) { store().setInt("FirstCardLevTip", value); }

int ZQMData::getFirstGetCardLevTip() const { return store().getInt("FirstGetCardLevTip", 0); }
void ZQMData::setFirstGetCardLevTip(int value) { store().setInt("FirstGetCardLevTip", value); }

void ZQMData::setPWD(const std::string& password) {
    store().setString("pPWD", password);
    store().flush();
}
