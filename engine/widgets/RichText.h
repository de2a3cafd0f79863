#pragma once
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/widgets/Widget.h"

namespace engine {

// One piece of a RichText.
class RichElement : public Ref {
public:
    enum class Type { Text, Image, CustomNode, NewLine };
    Type getType() const { return type_; }
    int getTag() const { return tag_; }
    const Color3B& getColor() const { return color_; }
    uint8_t getOpacity() const { return opacity_; }

protected:
    RichElement(Type t, int tag, const Color3B& c, uint8_t o) : type_(t), tag_(tag), color_(c), opacity_(o) {}
    Type type_;
    int tag_;
    Color3B color_;
    uint8_t opacity_;
};

class RichElementText : public RichElement {
public:
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);
    const std::string& getText() const { return text_; }
    const std::string& getFontName() const { return font_; }
    float getFontSize() const { return size_; }

private:
    RichElementText(int tag, const Color3B& c, uint8_t o) : RichElement(Type::Text, tag, c, o) {}
    std::string text_, font_;
    float size_ = 0;
};

class RichElementImage : public RichElement {
public:
    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& file);
    const std::string& getFile() const { return file_; }

private:
    RichElementImage(int tag, const Color3B& c, uint8_t o) : RichElement(Type::Image, tag, c, o) {}
    std::string file_;
};

class RichElementCustomNode : public RichElement {
public:
    static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* node);
    Node* getNode() const { return node_.get(); }

private:
    RichElementCustomNode(int tag, const Color3B& c, uint8_t o) : RichElement(Type::CustomNode, tag, c, o) {}
    RefPtr<Node> node_;
};

class RichElementNewLine : public RichElement {
public:
    static RichElementNewLine* create(int tag, const Color3B& color, uint8_t opacity);

private:
    RichElementNewLine(int tag, const Color3B& c, uint8_t o) : RichElement(Type::NewLine, tag, c, o) {}
};

// Text and nodes flowed into lines. By default one line as wide as its
// elements; with a fixed size (ignoreContentAdaptWithSize(false) and a size)
// it wraps at the width by the text-metrics rules, and a height of 0 grows
// with the lines. Each line is as high as its tallest piece; lines are
// separated by the vertical space. The layout runs at the visit after a
// change, at once through formatText(), or when the size is asked.
class RichText : public Widget {
public:
    // One laid-out piece: a text run (`label`) or a node, at `position`
    // (lower-left corner, in the rich text's space).
    struct Piece {
        RichElement* element = nullptr;
        Label* label = nullptr;
        Node* node = nullptr;
        Vec2 position;
        Size size;
        int line = 0;
    };

    static RichText* create();
    bool init() override;

    void pushBackElement(RichElement* e);
    void insertElement(RichElement* e, int index);
    void removeElement(int index);
    void removeElement(RichElement* e);
    size_t getElementCount() const { return elements_.size(); }
    void setVerticalSpace(float space);
    float getVerticalSpace() const { return verticalSpace_; }

    void formatText();
    const std::vector<Piece>& getPieces() const;
    int getLineCount() const;
    const Size& getContentSize() const override;
    void setContentSize(const Size& size) override;
    void ignoreContentAdaptWithSize(bool ignore) override;

protected:
    Widget* createCloneInstance() override { return RichText::create(); }
    void copySpecialProperties(Widget* model) override;
    void onVisit() override;

    std::vector<RefPtr<RichElement>> elements_;
    std::vector<Piece> pieces_;
    float verticalSpace_ = 0;
    bool formatDirty_ = true;
    bool formatting_ = false;
    int lines_ = 0;
};

} // namespace engine
