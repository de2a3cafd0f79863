/*
 * Shows a head picture by code, from bundled files, a disk cache or the server, and cuts it to a
 * mask. LoadWithNet classifies the code and either shows a file or starts a download; onDownloaded
 * checks and caches the answer, then shows it if it is still wanted. Both ways end in showTexture,
 * which renders the masked copy, and updateSize, which crops and scales it to the node. The wanted
 * code in name_ ties requests and answers together, so it is set before a request starts.
 */
#include "game/ui/NetSprite.h"

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Image.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ZQNetWorking.h"

using engine::FileUtils;
using engine::Texture2D;
using engine::TextureCache;

namespace {

constexpr const char* kCachePrefix = "head_";
constexpr const char* kTempStem = "head_";

// Leftover temporary files are removed once per run, when the folder is first used.
bool gCacheSwept = false;
engine::ResetHook sweptHook(900, [](const engine::EnginePaths&) { gCacheSwept = false; });

} // namespace

NetSprite* NetSprite::create() { return engine::createAutoreleased<NetSprite>(); }

bool NetSprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // Created without a texture; updateSize does nothing until showTexture gives it one.
    picture_ = engine::Sprite::create();
    addChild(picture_);
    setContentSize({178, 178});
    return true;
}

NetSprite::~NetSprite() {
    if (masked_) TextureCache::instance().removeTexture(masked_.get());
    masked_.reset();
    // The download callback holds a plain pointer to this node, so its pending requests must go
    // before the node does.
    ZQNetWorking::removeNetresquest(this);
}

// The safety check comes before the length is used, so a short code with a forbidden character is
// refused too. "7" and "ab" are built in, "abc" goes to the server, and 65 characters are refused.
NetSprite::CodeKind NetSprite::classify(const std::string& code) {
    if (code.empty()) return CodeKind::BuiltIn;
    if (!SlotFunction::isSafeCode(code, kMaxCodeLength)) return CodeKind::Refused;
    return code.size() <= 2 ? CodeKind::BuiltIn : CodeKind::Server;
}

std::string NetSprite::cacheFolder() { return ZQMData::getZQWiritePath() + "userCache"; }

std::string NetSprite::cacheFileFor(const std::string& code) {
    return cacheFolder() + "/" + kCachePrefix + code + ".jpg";
}

// Only stores the choice; the picture on show is not masked again. Call it before LoadWithNet.
void NetSprite::setClipImg(const std::string& mask, int maskIsFrame) {
    mask_ = mask;
    maskIsFrame_ = maskIsFrame;
}

void NetSprite::LoadWithNet(const std::string& code, bool placeholder, NetType kind) {
    // Asking again for the code already shown or on its way does nothing, so a repeated call
    // starts no second download.
    if (code == name_ && kind == kind_) return;
    name_ = code;
    kind_ = kind;
    switch (classify(code)) {
    case CodeKind::BuiltIn:
        showFile("head/head_" + code + ".png");
        return;
    case CodeKind::Refused:
        showFile(kStockPicture);
        return;
    case CodeKind::Server:
        break;
    }
    const std::string cached = cacheFileFor(code);
    if (FileUtils::instance().fileExists(cached)) {
        if (showFile(cached)) return;
        // Cut short or damaged: forget it and fetch the picture again.
        engine::log("NetSprite: dropping unreadable cache file for a head picture");
        TextureCache::instance().removeTextureForKey(cached);
        FileUtils::instance().removeFile(cached);
    }
    // The stock picture fills in only when nothing has been shown yet; otherwise the previous
    // picture stays until the answer arrives.
    if (!picture_->getTexture() && placeholder) showFile(kStockPicture);
    download(code, kind);
}

void NetSprite::download(const std::string& code, NetType kind) {
    ZQNetWorking::link_get(
        this, "TXImag/" + code + ".jpeg", "img",
        [this, code, kind](engine::HttpClient*, engine::HttpResponse* response) { onDownloaded(code, kind, response); },
        7);
}

// Answers can arrive late, because a newer load does not cancel an older request. If A is asked
// for and then B, A's picture is still cached under A's name, but B's stays on show.
void NetSprite::onDownloaded(const std::string& code, NetType kind, engine::HttpResponse* response) {
    if (!response) return;
    const bool wanted = name_ == code && kind_ == kind;
    const std::vector<char>& body = response->getResponseData();
    engine::Image image;
    if (!response->isSucceed() || body.empty() ||
        !image.decode(reinterpret_cast<const unsigned char*>(body.data()), body.size())) {
        // The same code may be asked for again later; a newer one keeps its name.
        if (name_ == code) name_.clear();
        AppStatistics::send(stts_netwarning, "NetSprite");
        return;
    }
    // Stored before the wanted check, so a picture that came too late still saves a later
    // download.
    const bool cached = storeInCache(code, image, body);
    if (!wanted) return;
    // Preferring the file shares the texture through the cache by path; if storing or reading it
    // back fails, the decoded image is used directly.
    if (cached && showFile(cacheFileFor(code))) return;
    showTexture(image.createTexture(), "");
}

bool NetSprite::storeInCache(const std::string& code, const engine::Image& image, const std::vector<char>& body) {
    if (classify(code) != CodeKind::Server) return false;  // the code names the file
    const std::string folder = cacheFolder();
    if (!FileUtils::instance().createFolder(folder)) {
        engine::log("NetSprite: no picture cache folder; showing from memory");
        return false;
    }
    if (!gCacheSwept) {
        // The flag is shared by all instances. The sweep runs before this function writes its own
        // temporary file, which the same name pattern could otherwise match.
        gCacheSwept = true;
        engine::AtomicFile::removeMatching(folder, std::string(".") + kTempStem, ".tmp");
    }
    // A JPEG that decoded is kept as it came; anything else is stored as JPEG.
    std::vector<unsigned char> jpeg;
    // bytes points into body or into jpeg, which is declared outside the branch so that it lives
    // until the file is written.
    const void* bytes = body.data();
    size_t size = body.size();
    if (image.sourceFormat() != engine::ImageFormat::Jpeg) {
        jpeg = image.encodeJpeg();
        bytes = jpeg.data();
        size = jpeg.size();
    }
    std::string error;
    const std::string finalName = std::string(kCachePrefix) + code + ".jpg";
    // A size of 0 means the encoder produced nothing; testing it first keeps an empty file from
    // replacing an existing one.
    if (size == 0 || !engine::AtomicFile::replace(folder, finalName, engine::AtomicFile::temporaryName(kTempStem + code),
                                                  bytes, size, &error)) {
        engine::log("NetSprite: head picture not cached (%s)", error.c_str());
        return false;
    }
    // The file changed under its name: the cached texture and path are stale.
    TextureCache::instance().removeTextureForKey(folder + "/" + finalName);
    FileUtils::instance().purgeCachedEntries();
    return true;
}

// Returns false without touching the shown picture when the file can't be used. Cached files are
// decoded once as a check, since they may be damaged, and LoadWithNet answers false by deleting
// the file and downloading again.
bool NetSprite::showFile(const std::string& file) {
    const bool fromCache = file.rfind(cacheFolder(), 0) == 0;
    // rfind with position 0 matches only at the start of the path, so this is a prefix test.
    if (fromCache) {
        engine::Image check;
        if (!check.decode(FileUtils::instance().readData(file))) return false;
    }
    Texture2D* texture = TextureCache::instance().addImage(file);
    if (!texture) return false;
    showTexture(texture, FileUtils::instance().fullPath(file));
    return true;
}

// Puts the plain texture on the sprite first and replaces it with the masked copy if that can be
// made, so a missing mask still leaves a picture. The file name is only recorded for getShownFile.
void NetSprite::showTexture(Texture2D* texture, const std::string& file) {
    if (!texture) return;
    engine::RefPtr<Texture2D> hold(texture);
    shownFile_ = file;
    picture_->setTexture(texture);
    picture_->setFlippedY(false);
    const engine::Size size = texture->getContentSize();
    sourceSize_ = size;

    engine::Sprite* mask = maskIsFrame_ ? engine::Sprite::createWithSpriteFrameName(mask_) : engine::Sprite::create(mask_);
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (mask && w > 0 && h > 0) {
        engine::RefPtr<engine::Sprite> maskHold(mask);
        engine::Sprite* picture = engine::Sprite::createWithTexture(texture);
        engine::RefPtr<engine::Sprite> pictureHold(picture);
        SlotFunction::ScaleBySize(mask, size);
        mask->setPosition(size.width / 2, size.height / 2);
        picture->setPosition(size.width / 2, size.height / 2);
        // Mask alpha first, then the picture only where the mask is opaque.
        mask->setBlendFunc({engine::BlendFactor::One, engine::BlendFactor::Zero});
        // Each pixel becomes the picture times the alpha already in the target: mask alpha 0
        // leaves nothing, 0.5 leaves half. The mask must therefore be drawn first.
        picture->setBlendFunc({engine::BlendFactor::DstAlpha, engine::BlendFactor::Zero});
        engine::RenderTexture* target = engine::RenderTexture::create(w, h);
        engine::RefPtr<engine::RenderTexture> targetHold(target);
        target->beginWithClear({0, 0, 0, 0});
        mask->visit();
        picture->visit();
        target->end();
        // The masked copy belongs to this node alone, so the old one is dropped whenever a new one
        // replaces it.
        if (masked_) TextureCache::instance().removeTexture(masked_.get());
        masked_.reset(target->getTexture());
        picture_->setTexture(masked_.get());
        // Render targets come out upside down.
        picture_->setFlippedY(true);
    } else {
        engine::log("NetSprite: mask %s missing; picture shown unmasked", mask_.c_str());
    }
    // Needed on both paths, since the new texture may differ in size from the last one and the
    // crop depends on it.
    updateSize();
}

void NetSprite::setContentSize(const engine::Size& size) {
    Node::setContentSize(size);
    updateSize();
}

void NetSprite::updateSize() {
    if (!picture_ || !picture_->getTexture()) return;
    const engine::Size node = getContentSize();
    const engine::Size full = picture_->getTexture()->getContentSize();
    const float w = node.width, h = node.height, pw = full.width, ph = full.height;
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return;
    engine::Rect rect;
    float scale = 1;
    // The height that a full-width crop needs to match the node's shape. For a 178 x 178 node and
    // a 200 x 300 picture it is 200, which fits, so the crop is (0, 100, 200, 200) at scale 0.89.
    const float bandHeight = pw * h / w;
    if (bandHeight <= ph) {
        // A full-width band at the node's aspect ratio.
        rect = engine::Rect(0, ph - bandHeight, pw, bandHeight);
        scale = w / pw;
    } else {
        // The picture is too wide for the node: the largest centred part that fits.
        const float bandWidth = ph * w / h;
        // A 400 x 200 picture in the same square node gives a band 200 wide, so 100 is cut from
        // each side.
        rect = engine::Rect((pw - bandWidth) / 2, 0, bandWidth, ph);
        scale = w / bandWidth;
    }
    picture_->setTextureRect(rect);
    picture_->setPosition(w / 2, h / 2);
    picture_->setScale(scale);
}
