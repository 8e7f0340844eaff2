// The main program's string table.
#include "app/resources/string_table.h"

#include "app/resources/string_ids.h"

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
};

const int ProgramStringCount = sizeof ProgramStrings / sizeof ProgramStrings[0];
