#include "package/ipaInfoClassXml.h"

#include <algorithm>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace {

// One child node of the dict, with what the pairs need of it.
struct Child {
    bool element = false;
    QString name;      // an element's name
    QString markup;    // the node's own XML text when it has no child
    bool hasChild = false;
    QString first;     // the text of its first child node ("" for an element)
    bool complete = false;  // an element's end was read
};

QString Escaped(QStringView text, bool inAttribute) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('<')) out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>')) out += QStringLiteral("&gt;");
        else if (c == QLatin1Char('&')) out += QStringLiteral("&amp;");
        else if (inAttribute && c == QLatin1Char('"')) out += QStringLiteral("&quot;");
        else out += c;
    }
    return out;
}

QString SelfClosing(const QXmlStreamReader& r) {
    QString out = QLatin1Char('<') + r.qualifiedName().toString();
    for (const QXmlStreamAttribute& a : r.attributes()) {
        out += QLatin1Char(' ') + a.qualifiedName().toString() + QLatin1String("=\"") + Escaped(a.value(), true) +
               QLatin1Char('"');
    }
    return out + QLatin1String("/>");
}

class Walk {
public:
    explicit Walk(std::string_view data) : mData(data) {
        mReader.setNamespaceProcessing(false);  // prefixes are part of the names, xmlns an attribute
    }

    // False when the document is not well-formed. Reading stops, and true
    // is returned, where the document goes beyond the bounds.
    bool Run() {
        for (;;) {
            const QXmlStreamReader::TokenType token = mReader.readNext();
            if (mReader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (Feed()) continue;
                return mBounded ? Bounded() : false;
            }
            if (mReader.hasError()) return false;
            switch (token) {
            case QXmlStreamReader::EndDocument: return true;
            case QXmlStreamReader::StartElement:
                if (!Count() || mDepth >= ipaInfoClassXml::kMaxDepth) return Bounded();
                StartElement();
                ++mDepth;
                break;
            case QXmlStreamReader::EndElement:
                --mDepth;
                if (mDepth == 2 && mState == State::InDict) mChildren.back().complete = true;
                if (mDepth == 1 && mState == State::InDict) mState = State::Done;
                break;
            case QXmlStreamReader::Characters: {
                // Whitespace-only text makes no node.
                const QStringView text = mReader.text();
                if (mReader.isWhitespace() || (!mReader.isCDATA() && text.trimmed().isEmpty())) break;
                if (!Count()) return Bounded();
                Node(false, {}, text.toString(),
                     mReader.isCDATA() ? QLatin1String("<![CDATA[") + text.toString() + QLatin1String("]]>")
                                       : Escaped(text, false).trimmed());
                break;
            }
            case QXmlStreamReader::Comment:
                if (!Count()) return Bounded();
                Node(false, {}, mReader.text().toString(),
                     QLatin1String("<!--") + mReader.text().toString() + QLatin1String("-->"));
                break;
            case QXmlStreamReader::ProcessingInstruction:
                if (!Count()) return Bounded();
                Node(false, {}, mReader.processingInstructionData().toString(),
                     QLatin1String("<?") + mReader.processingInstructionTarget().toString() + QLatin1Char(' ') +
                         mReader.processingInstructionData().toString() + QLatin1String("?>"));
                break;
            case QXmlStreamReader::EntityReference:
                if (!Count()) return Bounded();
                Node(false, {}, {}, {});
                break;
            default: break;
            }
        }
    }

    const std::vector<Child>& Children() const { return mChildren; }

private:
    enum class State { BeforeDict, InDict, Done };

    // One more node; false beyond the bound.
    bool Count() { return ++mNodes <= ipaInfoClassXml::kMaxNodes; }

    // Reading ends at a bound: a dict child whose end was not reached is
    // left out, so no value is taken from half an element.
    bool Bounded() {
        if (!mChildren.empty() && !mChildren.back().complete) mChildren.pop_back();
        return true;
    }

    // Hands the reader the next piece of the data, each twice the size of the
    // one before: the reader decodes only what it is given (so reading that
    // ends early costs little), and a token cut at a piece's end is parsed
    // again a bounded number of times. False when the data is used up or the
    // next piece holds a tag with too many attributes: the reader checks them
    // for duplicates in time that grows with the square of their number.
    bool Feed() {
        if (mFed >= mData.size() || mBounded) return false;
        const std::size_t size = std::min(mData.size() - mFed, mPiece);
        std::string_view piece = mData.substr(mFed, size);
        if (!AttributesWithinBound(piece)) {
            // Up to the tag that has too many: what comes before it is read.
            mBounded = true;
            piece = piece.substr(0, mTagStart > mFed ? mTagStart - mFed : 0);
        }
        mReader.addData(QByteArray(piece.data(), static_cast<qsizetype>(piece.size())));
        mFed += piece.size();
        mPiece *= 2;
        return true;
    }

    // Counts the "=" of every tag, quoted attribute values passed over.
    bool AttributesWithinBound(std::string_view piece) {
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const char c = piece[i];
            if (mQuote) {
                if (c == mQuote) mQuote = 0;
            } else if (!mInTag) {
                if (c == '<') {
                    mInTag = true;
                    mTagStart = mFed + i;
                    mEquals = 0;
                    mAfterEquals = false;
                }
            } else if (c == '>') {
                mInTag = false;
            } else if (c == '=') {
                if (++mEquals > ipaInfoClassXml::kMaxAttributes) return false;
                mAfterEquals = true;
            } else if ((c == '"' || c == '\'') && mAfterEquals) {
                mQuote = c;
                mAfterEquals = false;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                mAfterEquals = false;
            }
        }
        return true;
    }

    void StartElement() {
        if (mDepth == 2 && mState == State::InDict) {
            Node(true, mReader.qualifiedName().toString(), {}, SelfClosing(mReader));
        } else {
            Node(true, mReader.qualifiedName().toString(), {}, {});
        }
    }

    // A node whose parent element is mDepth deep (the document element is 1).
    void Node(bool element, QString name, QString value, QString markup) {
        if (mDepth == 1 && mState == State::BeforeDict) {
            const bool dict = element && name.compare(QLatin1String("dict"), Qt::CaseInsensitive) == 0;
            mState = dict ? State::InDict : State::Done;
        } else if (mDepth == 2 && mState == State::InDict) {
            mChildren.push_back({element, std::move(name), std::move(markup), false, {}, !element});
        } else if (mDepth == 3 && mState == State::InDict && mChildren.back().element && !mChildren.back().hasChild) {
            mChildren.back().hasChild = true;
            mChildren.back().first = element ? QString() : std::move(value);
        }
    }

    std::string_view mData;
    std::size_t mFed = 0;
    std::size_t mPiece = 64 * 1024;
    bool mBounded = false;
    bool mInTag = false;
    bool mAfterEquals = false;
    char mQuote = 0;
    std::size_t mEquals = 0;
    std::size_t mTagStart = 0;
    QXmlStreamReader mReader;
    std::vector<Child> mChildren;
    State mState = State::BeforeDict;
    int mDepth = 0;
    std::size_t mNodes = 0;
};

}  // namespace

ipaInfoClassXml::Pairs ipaInfoClassXml::Read(std::string_view data) {
    Walk walk(data);
    if (!walk.Run()) return {};
    const std::vector<Child>& children = walk.Children();
    Pairs pairs;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Child& key = children[i];
        if (!key.element || key.name.compare(QLatin1String("key"), Qt::CaseInsensitive) != 0) continue;
        if (i + 1 >= children.size()) continue;  // a key as the dict's last child has no value
        const Child& valueNode = children[i + 1];
        QString value = valueNode.hasChild ? valueNode.first : valueNode.markup;
        if (!valueNode.hasChild) {
            if (value.compare(QLatin1String("<false/>"), Qt::CaseInsensitive) == 0) value = QStringLiteral("false");
            else if (value.compare(QLatin1String("<true/>"), Qt::CaseInsensitive) == 0) value = QStringLiteral("true");
        }
        pairs.emplace_back(key.first.toStdString(), value.toStdString());
    }
    return pairs;
}
