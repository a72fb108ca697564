// The words that name a family of headings and the judge's verdict on it,
// as `paivo-cli chapters --explain` prints them and the chapter rules dialog
// shows them.

#include "book/HeadingFamily.h"

#include "book/HeadingChars.h"
#include "book/HeadingParse.h"

namespace {

bs::wstring withUnit(const char16_t* before, char16_t unit, const char16_t* after)
{
    bs::wstring s(before);
    if (unit)
        s.append(unit);
    s.append(after);
    return s;
}

bs::wstring latinKind(char16_t unit)
{
    switch (unit) {
    case u'C':
        return bs::wstring(u"Chapter N");
    case u'P':
        return bs::wstring(u"Part N");
    case u'B':
        return bs::wstring(u"Book N");
    case u'V':
        return bs::wstring(u"Volume N");
    default:
        return bs::wstring(u"Section N");
    }
}

bs::wstring numberedKind(char16_t unit)
{
    switch (unit) {
    case u'.':
        return bs::wstring(u"1. 标题");
    case u'、':
        return bs::wstring(u"一、标题");
    default:
        return bs::wstring(u"（一）标题");
    }
}

void appendCount(bs::wstring& s, uint32_t n)
{
    if (n >= 10)
        appendCount(s, n / 10);
    s.append(char16_t(u'0' + n % 10));
}

// A bare title's indent, read from its first example: 不缩进, 缩进1个空格,
// 缩进2个全角空格, 缩进4格.
bs::wstring indentText(const HeadingFamilyReport& family, const char16_t* text, uint32_t n)
{
    uint32_t spaces = 0, wide = 0, other = 0;
    for (uint32_t i = family.exampleStart[0]; family.exampleCount > 0 && i < n && heading::isBlank(text[i]); ++i)
        text[i] == u' ' ? ++spaces : text[i] == u'\u3000' ? ++wide : ++other;
    bs::wstring s;
    if (spaces + wide + other == 0)
        return bs::wstring(u"不缩进");
    s.append(u"缩进");
    appendCount(s, spaces + wide + other);
    s.append(other || (spaces && wide) ? u"格" : spaces ? u"个空格" : u"个全角空格");
    return s;
}

bs::wstring titleKind(const HeadingFamilyReport& family, const char16_t* text, uint32_t n)
{
    bs::wstring s;
    if (family.wrapped) {
        s.append(family.unit);
        s.append(u"标题");
        s.append(heading::closingBracket(family.unit));
    } else {
        s.append(u"单独的标题");
        if (family.unit)
            s = withUnit(u"以", family.unit, u"开头的标题");
    }
    s.append(u"（");
    s.append(indentText(family, text, n));
    s.append(u"）");
    return s;
}

} // namespace

bs::wstring familyKindText(const HeadingFamilyReport& family, const char16_t* text, uint32_t n)
{
    switch (family.form) {
    case HeadingForm::Di:
        return withUnit(u"第N", family.unit, u"");
    case HeadingForm::UnitNum:
        return withUnit(u"", family.unit, u"N");
    case HeadingForm::TitleDi:
        return bs::wstring(u"标题第N");
    case HeadingForm::Latin:
        return latinKind(family.unit);
    case HeadingForm::NumUnit:
        return withUnit(u"N", family.unit, u"");
    case HeadingForm::NumSep:
        return numberedKind(family.unit);
    case HeadingForm::Number:
        return bs::wstring(family.unit == u'#' ? u"单独的数字（1 2 3）" : u"单独的数字（一 二 三）");
    case HeadingForm::StemNum:
        return bs::wstring(u"名称加数字");
    case HeadingForm::Section:
        return bs::wstring(u"序、楔子、后记、番外等");
    case HeadingForm::Glued:
        return bs::wstring(u"数字紧接标题");
    case HeadingForm::Title:
        return titleKind(family, text, n);
    case HeadingForm::None:
        break;
    }
    return bs::wstring();
}

bs::wstring familyVerdictText(FamilyVerdict verdict)
{
    switch (verdict) {
    case FamilyVerdict::Chapters:
        return bs::wstring(u"保留：数量最多、编号连贯，是全书的章节");
    case FamilyVerdict::Volumes:
        return bs::wstring(u"保留：卷标题，其下是章节");
    case FamilyVerdict::OuterLevel:
        return bs::wstring(u"保留：上一级标题，其后章节重新编号");
    case FamilyVerdict::Sections:
        return bs::wstring(u"保留：几个长部分之下各自重新编号的小节");
    case FamilyVerdict::Region:
        return bs::wstring(u"保留：章节之前或之后一段的编号标题");
    case FamilyVerdict::Subheadings:
        return bs::wstring(u"保留：几乎每章都有的小标题");
    case FamilyVerdict::Titles:
        return bs::wstring(u"保留：以缩进、符号或括号与正文区分的标题");
    case FamilyVerdict::SparseTitles:
        return bs::wstring(u"保留：少而分散的短行，其后都是正文");
    case FamilyVerdict::FrontAndBack:
        return bs::wstring(u"保留：在首章之前、末章之后，或带有标题");
    case FamilyVerdict::FillsGaps:
        return bs::wstring(u"保留部分：编号正好补上章节编号的空缺");
    case FamilyVerdict::KeptByReader:
        return bs::wstring(u"保留：读者的选择");
    case FamilyVerdict::OutOfSequence:
        return bs::wstring(u"舍弃：编号不连贯");
    case FamilyVerdict::Single:
        return bs::wstring(u"舍弃：只有一行");
    case FamilyVerdict::WeakerForm:
        return bs::wstring(u"舍弃：形式弱于章节，数量也少得多");
    case FamilyVerdict::InsideParts:
        return bs::wstring(u"舍弃：在每部分之内重新编号，是部分之内的条目");
    case FamilyVerdict::Labels:
        return bs::wstring(u"舍弃：每行都紧挨在另一类标题之上，是网站的分页标记");
    case FamilyVerdict::TooFew:
        return bs::wstring(u"舍弃：比章节还少，不是各章的小标题");
    case FamilyVerdict::NotSetApart:
        return bs::wstring(u"舍弃：与正文没有区分");
    case FamilyVerdict::Repeated:
        return bs::wstring(u"舍弃：同样的文字反复出现");
    case FamilyVerdict::BareBetween:
        return bs::wstring(u"舍弃：章节之间单独的章节词，多是章内的附注");
    case FamilyVerdict::DroppedByReader:
        return bs::wstring(u"舍弃：读者的选择");
    }
    return bs::wstring();
}
