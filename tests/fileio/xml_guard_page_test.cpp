// Text that ends inside a UTF-8 sequence, placed right before an unreadable page: the parser must not
// read past the end of what it was given.
#include <gtest/gtest.h>
#include "core/util/sanitizers.h"
#include <tinyxml.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "core/util/xml_attributes.h"
#include "fileio/xml_text.h"

namespace {

// Two pages, the second one PROT_NONE; Place puts bytes so that the last one is the last readable byte.
class CGuardPageText {
public:
    CGuardPageText()
    {
        m_page = size_t(sysconf(_SC_PAGESIZE));
        void* p = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        m_base = static_cast<char*>(p);
        // No NUL anywhere in the readable page.
        std::memset(m_base, 'x', m_page);
        if (mprotect(m_base + m_page, m_page, PROT_NONE) != 0) {
            munmap(m_base, 2 * m_page);
            m_base = nullptr;
        }
    }
    ~CGuardPageText()
    {
        if (m_base)
            munmap(m_base, 2 * m_page);
    }
    bool IsValid() const { return m_base != nullptr; }
    const char* Place(const std::string& bytes)
    {
        char* start = m_base + m_page - bytes.size();
        std::memcpy(start, bytes.data(), bytes.size());
        return start;
    }

private:
    char* m_base = nullptr;
    size_t m_page = 0;
};

// AddressSanitizer reports the fault itself and exits with status 1.
constexpr bool kGuardUnderAsan = INKTHISTLE_UNDER_ASAN;

bool GuardDiedOfSegv(int status)
{
    if (kGuardUnderAsan)
        return WIFEXITED(status) && WEXITSTATUS(status) == 1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
}

const char kGuardUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Tails that end inside a multi-byte sequence, in an attribute value or in element text.
const std::string kGuardCutTails[] = {
    "<doc x='1'><a b='\xF4",
    "<a>\xF4",
    "<a b=\"x\xEA",
    "<a>&\xF0",
    "<a>\xE0\x80",
    "<a b='\xC3",
};

}  // namespace

TEST(XmlGuardPage, TinyXmlAloneReadsPastTheTerminatingNul)
{
    // What the parser did when handed the text with one NUL after it: it steps over the NUL.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::string& tail : kGuardCutTails) {
        const std::string text = kGuardUtf8Declaration + tail + std::string(1, '\0');
        EXPECT_EXIT(
            {
                CGuardPageText guard;
                if (!guard.IsValid())
                    std::exit(0);
                TiXmlDocument doc;
                doc.Parse(guard.Place(text));
                std::exit(0);
            },
            GuardDiedOfSegv, kGuardUnderAsan ? "SEGV" : "")
            << tail;
    }
}

TEST(XmlGuardPage, BothParsingDoorsStopAtTheEnd)
{
    CGuardPageText guard;
    ASSERT_TRUE(guard.IsValid());
    const std::string prefixes[] = {kGuardUtf8Declaration, "\xEF\xBB\xBF"};  // declared, or a byte order mark
    for (const std::string& prefix : prefixes)
        for (const std::string& tail : kGuardCutTails) {
            const std::string text = prefix + tail;
            const char* placed = guard.Place(text);
            TiXmlDocument a;
            QString error;
            EXPECT_FALSE(ParseXmlBuffer(a, placed, text.size(), "XML part", &error)) << tail;
            EXPECT_TRUE(error.startsWith(QStringLiteral("XML part does not parse"))) << error.toStdString();
            TiXmlDocument b;
            EXPECT_FALSE(ParseXmlText(b, placed, text.size())) << tail;
        }

    // Whole text right before the guard still parses; a NUL inside ends the text there.
    const std::string whole = std::string(kGuardUtf8Declaration) + "<a b='\xC3\xA4'>\xE2\x82\xAC</a>";
    TiXmlDocument doc;
    ASSERT_TRUE(ParseXmlBuffer(doc, guard.Place(whole), whole.size(), "XML part", nullptr));
    EXPECT_STREQ(doc.RootElement()->Attribute("b"), "\xC3\xA4");
    EXPECT_STREQ(doc.RootElement()->GetText(), "\xE2\x82\xAC");
    const std::string cut = std::string("<a>\xF4") + '\0' + "<b/></a>";
    EXPECT_FALSE(ParseXmlText(doc, guard.Place(cut), cut.size()));
    EXPECT_EQ(PaddedXmlText(cut.data(), cut.size()), std::string("<a>\xF4") + std::string(kXmlTextPadding, '\0'));
}
