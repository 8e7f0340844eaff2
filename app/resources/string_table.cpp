// The main program's string table.
#include "app/resources/string_table.h"

#include "app/resources/string_ids.h"

// Pairs each id with its text; the 400xx ids are the button labels named in menu_bars.cpp. A
// format's placeholders must keep their number, order and types when a text is changed. "@%03d"
// turns 7 into @007.
const StringResource ProgramStrings[] = {
    {StringClassName, u"Corvane"},
    {StringWindowTitle, u"Corvane"},
    {40008, u"Файл"},
    {40011, u"Сигнал"},
    {40022, u"Инструменты"},
    {40023, u"Меню"},
    {40031, u"OK"},
    {40032, u"Отмена"},
    {40033, u"Играть"},
    {40034, u"Старт"},
    {40037, u"Подремать"},
    {40038, u"Стоп"},
    {40039, u"Выбрать"},
    {StringNoAlarms, u"Нет сигналов"},
    {StringToday, u"Сегодня"},
    {StringAlarmNumber, u"Alarm %d"},
    {StringNextAlarmFormat, u"%s (%s %s)"},
    {StringDateLineFormat, u"%s, %s %d"},
    {StringInternetTimeFormat, u"@%03d"},
    {StringTimeLeftFormat, u"%02d:%02d"},
    {StringAlarmDayPicture, u"ddd"},
    {StringAlbumSeparator, u" - "},
};

// Counted here because the header declares the array without its bound.
const int ProgramStringCount = sizeof ProgramStrings / sizeof ProgramStrings[0];
