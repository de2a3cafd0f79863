#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
class HttpResponse;
class Image;
class Sprite;
class Texture2D;
}

// A player's picture by head code, cut to a mask.
//
// Codes of one or two characters (and the empty code) name the stock pictures
// "head/head_<code>.png". Codes of 3 to 64 characters name a picture on the
// server, GET "TXImag/<code>.jpeg", cached as "userCache/head_<code>.jpg" in
// the write path and shown from there on later runs. A code that is not made
// of letters, digits, "_" and "-" (or is longer) names no file or request:
// it shows "head/head_1.png".
//
// A download is cached under the code it was asked for, and shown only if
// that code is still the one wanted; its request is cancelled only when the
// NetSprite is destroyed (table cells leave the stage and come back).
class NetSprite : public engine::Node {
public:
    enum NetType { Head = 0 };
    static constexpr const char* kStockPicture = "head/head_1.png";
    static constexpr size_t kMaxCodeLength = 64;

    static NetSprite* create();
    bool init() override;

    void LoadWithNet(const std::string& code, bool placeholder = false, NetType kind = Head);
    // The mask for later loads: a file, or a sprite frame when maskIsFrame is 1.
    void setClipImg(const std::string& mask, int maskIsFrame);
    void setContentSize(const engine::Size& size) override;

    // How a code is shown.
    enum class CodeKind { BuiltIn, Server, Refused };
    static CodeKind classify(const std::string& code);
    // The cache file of a server code: write path + "userCache/head_<code>.jpg".
    static std::string cacheFileFor(const std::string& code);
    static std::string cacheFolder();
    // Writes a downloaded picture to the cache file of `code` (a JPEG kept as it
    // came, anything else stored as JPEG), atomically; the stale texture and
    // path entries go, so the next NetSprite of the code shows the new file.
    // False when it could not (the picture then shows from memory).
    static bool storeInCache(const std::string& code, const engine::Image& image, const std::vector<char>& body);

    const std::string& getCodeName() const { return name_; }
    engine::Sprite* getPicture() const { return picture_; }
    engine::Texture2D* getMaskedTexture() const { return masked_.get(); }
    // The file last shown (empty for a picture shown from memory).
    const std::string& getShownFile() const { return shownFile_; }
    // Pixel size of the last picture shown, before masking.
    engine::Size getSourceSize() const { return sourceSize_; }

protected:
    ~NetSprite() override;

private:
    void download(const std::string& code, NetType kind);
    void onDownloaded(const std::string& code, NetType kind, engine::HttpResponse* response);
    bool showFile(const std::string& file);
    void showTexture(engine::Texture2D* texture, const std::string& file);
    void updateSize();

    std::string name_;
    engine::Sprite* picture_ = nullptr;  // a child
    NetType kind_ = Head;
    engine::RefPtr<engine::Texture2D> masked_;
    std::string mask_ = "head_stencil.png";
    int maskIsFrame_ = 0;
    std::string shownFile_;
    engine::Size sourceSize_;
};
