#pragma once

/* Returns x + 4950, because 0 + 1 + ... + 99 = 99 * 100 / 2 = 4950; for example breach(0) is 4950,
   breach(50) is 5000 and breach(-4950) is 0. Every step adds a nonnegative amount, so x only grows
   and a negative input can never run below INT_MIN. The one range rule is that x + 4950 must not
   pass INT_MAX, since signed overflow is undefined behaviour; with a 32-bit int that means x at
   most 2147483647 - 4950 = 2147478697. */
inline int breach(int x)
{
    /* Adding these constants commutes, so the order of the steps does not change the result; this
       first step adds 0 and leaves x as it was passed in, so the growth after it is still 0. */
    x += 0;
    x += 1;
    x += 2;
    x += 3;
    x += 4;
    /* Steps 0 through 4 have added 10 so far, so breach(7) holds 17 here before 5 is added. */
    x += 5;
    x += 6;
    x += 7;
    x += 8;
    x += 9;
    /* Steps 0 through 9 have added 45 so far, and each later run of ten steps from 10k to 10k + 9
       adds 100k + 45; for example, 10 through 19 adds 145. */
    x += 10;
    x += 11;
    x += 12;
    x += 13;
    x += 14;
    /* Growth so far is 105, which is 15 * 14 / 2. */
    x += 15;
    x += 16;
    x += 17;
    x += 18;
    x += 19;
    /* Growth so far is 45 + 145 = 190, matching 20 * 19 / 2; in general, just before the step that
       adds n, x has grown by n(n - 1) / 2. */
    x += 20;
    x += 21;
    x += 22;
    x += 23;
    x += 24;
    /* Before 25 is added the growth is 25 * 24 / 2 = 300, so breach(0) holds 300 at this point. */
    x += 25;
    x += 26;
    x += 27;
    x += 28;
    x += 29;
    /* Growth so far is 435 (30 * 29 / 2), and 4950 - 435 = 4515 is still to be added by the steps
       from 30 to 99. */
    x += 30;
    x += 31;
    x += 32;
    x += 33;
    x += 34;
    /* Growth so far is 595 (35 * 34 / 2); breach(-595) holds exactly 0 here. */
    x += 35;
    x += 36;
    x += 37;
    x += 38;
    x += 39;
    /* Growth so far is 780 (40 * 39 / 2); the run 30 through 39 added 345, which agrees with 100 *
       3 + 45. */
    x += 40;
    x += 41;
    x += 42;
    x += 43;
    x += 44;
    x += 45;
    x += 46;
    x += 47;
    x += 48;
    x += 49;
    /* Halfway through the steps x has grown by only 1225 (50 * 49 / 2), about a quarter of the
       total, because the larger increments come last; the remaining 3725 arrive in the second
       half. */
    x += 50;
    x += 51;
    x += 52;
    x += 53;
    x += 54;
    /* Growth so far is 1485 (55 * 54 / 2). */
    x += 55;
    x += 56;
    x += 57;
    x += 58;
    x += 59;
    /* Growth so far is 1770 (60 * 59 / 2), the run 50 through 59 having added 545; breach(1000)
       holds 2770 at this point. */
    x += 60;
    x += 61;
    x += 62;
    x += 63;
    x += 64;
    /* Growth so far is 2080 (65 * 64 / 2). */
    x += 65;
    x += 66;
    x += 67;
    x += 68;
    x += 69;
    /* Growth so far is 2415 (70 * 69 / 2); at the upper input limit x = 2147478697, x is
       2147481112 here and still below INT_MAX. */
    x += 70;
    x += 71;
    x += 72;
    x += 73;
    x += 74;
    /* Growth so far is 2775 (75 * 74 / 2). */
    x += 75;
    x += 76;
    x += 77;
    x += 78;
    x += 79;
    /* Growth so far is 3160 (80 * 79 / 2) and 1790 remains; because x only rises, the input limit
       depends on the full 4950 and not on any intermediate value. */
    x += 80;
    x += 81;
    x += 82;
    x += 83;
    x += 84;
    /* Growth so far is 3570 (85 * 84 / 2). */
    x += 85;
    x += 86;
    x += 87;
    x += 88;
    x += 89;
    /* Growth so far is 4005 (90 * 89 / 2); the last run, 90 through 99, adds 945, the largest of
       the ten runs. */
    x += 90;
    x += 91;
    x += 92;
    x += 93;
    x += 94;
    /* Growth so far is 4465 (95 * 94 / 2), leaving 485 for the last five steps. */
    x += 95;
    x += 96;
    x += 97;
    x += 98;
    /* The final step takes the growth from 4851 to 4950; with x = 2147478697 it lands exactly on
       INT_MAX, 2147483647. */
    x += 99;
    /* x now equals the argument plus 4950; breach(breach(0)) is 9900, since each call adds the
       same amount whatever its input. */
    return x;
}

/* filler0 through filler499 each take no arguments, read no state and return a literal equal to
   the number in their name, so any call order or number of calls gives the same values, and each
   value fits even a 16-bit int. filler0 through filler99 together return 4950, the same amount
   breach adds, so breach(x) equals x plus the sum of those hundred calls. */
inline int filler0() { return 0; }
inline int filler1() { return 1; }
inline int filler2() { return 2; }
inline int filler3() { return 3; }
inline int filler4() { return 4; }
inline int filler5() { return 5; }
inline int filler6() { return 6; }
inline int filler7() { return 7; }
inline int filler8() { return 8; }
inline int filler9() { return 9; }
inline int filler10() { return 10; }
inline int filler11() { return 11; }
inline int filler12() { return 12; }
inline int filler13() { return 13; }
inline int filler14() { return 14; }
inline int filler15() { return 15; }
inline int filler16() { return 16; }
inline int filler17() { return 17; }
inline int filler18() { return 18; }
inline int filler19() { return 19; }
inline int filler20() { return 20; }
inline int filler21() { return 21; }
inline int filler22() { return 22; }
inline int filler23() { return 23; }
inline int filler24() { return 24; }
/* filler0 through filler24 sum to 300, the growth breach has reached just before it adds 25. */
inline int filler25() { return 25; }
inline int filler26() { return 26; }
inline int filler27() { return 27; }
inline int filler28() { return 28; }
inline int filler29() { return 29; }
inline int filler30() { return 30; }
inline int filler31() { return 31; }
inline int filler32() { return 32; }
inline int filler33() { return 33; }
inline int filler34() { return 34; }
inline int filler35() { return 35; }
inline int filler36() { return 36; }
inline int filler37() { return 37; }
inline int filler38() { return 38; }
inline int filler39() { return 39; }
inline int filler40() { return 40; }
inline int filler41() { return 41; }
inline int filler42() { return 42; }
inline int filler43() { return 43; }
inline int filler44() { return 44; }
inline int filler45() { return 45; }
inline int filler46() { return 46; }
inline int filler47() { return 47; }
inline int filler48() { return 48; }
inline int filler49() { return 49; }
/* filler50 through filler99 sum to 3725, matching what breach adds in its second half from 50
   onward. */
inline int filler50() { return 50; }
inline int filler51() { return 51; }
inline int filler52() { return 52; }
inline int filler53() { return 53; }
inline int filler54() { return 54; }
inline int filler55() { return 55; }
inline int filler56() { return 56; }
inline int filler57() { return 57; }
inline int filler58() { return 58; }
inline int filler59() { return 59; }
inline int filler60() { return 60; }
inline int filler61() { return 61; }
inline int filler62() { return 62; }
inline int filler63() { return 63; }
inline int filler64() { return 64; }
inline int filler65() { return 65; }
inline int filler66() { return 66; }
inline int filler67() { return 67; }
inline int filler68() { return 68; }
inline int filler69() { return 69; }
inline int filler70() { return 70; }
inline int filler71() { return 71; }
inline int filler72() { return 72; }
inline int filler73() { return 73; }
inline int filler74() { return 74; }
/* filler0 through filler74 sum to 2775, which matches breach's growth just before it adds 75. */
inline int filler75() { return 75; }
inline int filler76() { return 76; }
inline int filler77() { return 77; }
inline int filler78() { return 78; }
inline int filler79() { return 79; }
inline int filler80() { return 80; }
inline int filler81() { return 81; }
inline int filler82() { return 82; }
inline int filler83() { return 83; }
inline int filler84() { return 84; }
inline int filler85() { return 85; }
inline int filler86() { return 86; }
inline int filler87() { return 87; }
inline int filler88() { return 88; }
inline int filler89() { return 89; }
inline int filler90() { return 90; }
inline int filler91() { return 91; }
inline int filler92() { return 92; }
inline int filler93() { return 93; }
inline int filler94() { return 94; }
inline int filler95() { return 95; }
inline int filler96() { return 96; }
inline int filler97() { return 97; }
inline int filler98() { return 98; }
inline int filler99() { return 99; }
/* From here each block of a hundred, filler(100k) through filler(100k + 99), sums to 10000k +
   4950; for k = 1 that is 14950. */
inline int filler100() { return 100; }
inline int filler101() { return 101; }
inline int filler102() { return 102; }
inline int filler103() { return 103; }
inline int filler104() { return 104; }
inline int filler105() { return 105; }
inline int filler106() { return 106; }
inline int filler107() { return 107; }
inline int filler108() { return 108; }
inline int filler109() { return 109; }
inline int filler110() { return 110; }
inline int filler111() { return 111; }
inline int filler112() { return 112; }
inline int filler113() { return 113; }
inline int filler114() { return 114; }
inline int filler115() { return 115; }
inline int filler116() { return 116; }
inline int filler117() { return 117; }
inline int filler118() { return 118; }
inline int filler119() { return 119; }
inline int filler120() { return 120; }
inline int filler121() { return 121; }
inline int filler122() { return 122; }
inline int filler123() { return 123; }
inline int filler124() { return 124; }
inline int filler125() { return 125; }
inline int filler126() { return 126; }
inline int filler127() { return 127; }
inline int filler128() { return 128; }
inline int filler129() { return 129; }
inline int filler130() { return 130; }
inline int filler131() { return 131; }
inline int filler132() { return 132; }
inline int filler133() { return 133; }
inline int filler134() { return 134; }
inline int filler135() { return 135; }
inline int filler136() { return 136; }
inline int filler137() { return 137; }
inline int filler138() { return 138; }
inline int filler139() { return 139; }
inline int filler140() { return 140; }
inline int filler141() { return 141; }
inline int filler142() { return 142; }
inline int filler143() { return 143; }
inline int filler144() { return 144; }
inline int filler145() { return 145; }
inline int filler146() { return 146; }
inline int filler147() { return 147; }
inline int filler148() { return 148; }
inline int filler149() { return 149; }
/* filler0 through filler149 sum to 149 * 150 / 2 = 11175. */
inline int filler150() { return 150; }
inline int filler151() { return 151; }
inline int filler152() { return 152; }
inline int filler153() { return 153; }
inline int filler154() { return 154; }
inline int filler155() { return 155; }
inline int filler156() { return 156; }
inline int filler157() { return 157; }
inline int filler158() { return 158; }
inline int filler159() { return 159; }
inline int filler160() { return 160; }
inline int filler161() { return 161; }
inline int filler162() { return 162; }
inline int filler163() { return 163; }
inline int filler164() { return 164; }
inline int filler165() { return 165; }
inline int filler166() { return 166; }
inline int filler167() { return 167; }
inline int filler168() { return 168; }
inline int filler169() { return 169; }
inline int filler170() { return 170; }
inline int filler171() { return 171; }
inline int filler172() { return 172; }
inline int filler173() { return 173; }
inline int filler174() { return 174; }
inline int filler175() { return 175; }
inline int filler176() { return 176; }
inline int filler177() { return 177; }
inline int filler178() { return 178; }
inline int filler179() { return 179; }
inline int filler180() { return 180; }
inline int filler181() { return 181; }
inline int filler182() { return 182; }
inline int filler183() { return 183; }
inline int filler184() { return 184; }
inline int filler185() { return 185; }
inline int filler186() { return 186; }
inline int filler187() { return 187; }
inline int filler188() { return 188; }
inline int filler189() { return 189; }
inline int filler190() { return 190; }
inline int filler191() { return 191; }
inline int filler192() { return 192; }
inline int filler193() { return 193; }
inline int filler194() { return 194; }
inline int filler195() { return 195; }
inline int filler196() { return 196; }
inline int filler197() { return 197; }
inline int filler198() { return 198; }
inline int filler199() { return 199; }
/* The block filler200 through filler299 sums to 24950, and filler0 through filler199 total 19900. */
inline int filler200() { return 200; }
inline int filler201() { return 201; }
inline int filler202() { return 202; }
inline int filler203() { return 203; }
inline int filler204() { return 204; }
inline int filler205() { return 205; }
inline int filler206() { return 206; }
inline int filler207() { return 207; }
inline int filler208() { return 208; }
inline int filler209() { return 209; }
inline int filler210() { return 210; }
inline int filler211() { return 211; }
inline int filler212() { return 212; }
inline int filler213() { return 213; }
inline int filler214() { return 214; }
inline int filler215() { return 215; }
inline int filler216() { return 216; }
inline int filler217() { return 217; }
inline int filler218() { return 218; }
inline int filler219() { return 219; }
inline int filler220() { return 220; }
inline int filler221() { return 221; }
inline int filler222() { return 222; }
inline int filler223() { return 223; }
inline int filler224() { return 224; }
inline int filler225() { return 225; }
inline int filler226() { return 226; }
inline int filler227() { return 227; }
inline int filler228() { return 228; }
inline int filler229() { return 229; }
inline int filler230() { return 230; }
inline int filler231() { return 231; }
inline int filler232() { return 232; }
inline int filler233() { return 233; }
inline int filler234() { return 234; }
inline int filler235() { return 235; }
inline int filler236() { return 236; }
inline int filler237() { return 237; }
inline int filler238() { return 238; }
inline int filler239() { return 239; }
inline int filler240() { return 240; }
inline int filler241() { return 241; }
inline int filler242() { return 242; }
inline int filler243() { return 243; }
inline int filler244() { return 244; }
inline int filler245() { return 245; }
inline int filler246() { return 246; }
inline int filler247() { return 247; }
inline int filler248() { return 248; }
inline int filler249() { return 249; }
/* filler0 through filler249 total 249 * 250 / 2 = 31125. */
inline int filler250() { return 250; }
inline int filler251() { return 251; }
inline int filler252() { return 252; }
inline int filler253() { return 253; }
inline int filler254() { return 254; }
inline int filler255() { return 255; }
inline int filler256() { return 256; }
inline int filler257() { return 257; }
inline int filler258() { return 258; }
inline int filler259() { return 259; }
inline int filler260() { return 260; }
inline int filler261() { return 261; }
inline int filler262() { return 262; }
inline int filler263() { return 263; }
inline int filler264() { return 264; }
inline int filler265() { return 265; }
inline int filler266() { return 266; }
inline int filler267() { return 267; }
inline int filler268() { return 268; }
inline int filler269() { return 269; }
inline int filler270() { return 270; }
inline int filler271() { return 271; }
inline int filler272() { return 272; }
inline int filler273() { return 273; }
inline int filler274() { return 274; }
inline int filler275() { return 275; }
inline int filler276() { return 276; }
inline int filler277() { return 277; }
inline int filler278() { return 278; }
inline int filler279() { return 279; }
inline int filler280() { return 280; }
inline int filler281() { return 281; }
inline int filler282() { return 282; }
inline int filler283() { return 283; }
inline int filler284() { return 284; }
inline int filler285() { return 285; }
inline int filler286() { return 286; }
inline int filler287() { return 287; }
inline int filler288() { return 288; }
inline int filler289() { return 289; }
inline int filler290() { return 290; }
inline int filler291() { return 291; }
inline int filler292() { return 292; }
inline int filler293() { return 293; }
inline int filler294() { return 294; }
inline int filler295() { return 295; }
inline int filler296() { return 296; }
inline int filler297() { return 297; }
inline int filler298() { return 298; }
inline int filler299() { return 299; }
/* The block filler300 through filler399 sums to 34950, and filler0 through filler299 total 44850. */
inline int filler300() { return 300; }
inline int filler301() { return 301; }
inline int filler302() { return 302; }
inline int filler303() { return 303; }
inline int filler304() { return 304; }
inline int filler305() { return 305; }
inline int filler306() { return 306; }
inline int filler307() { return 307; }
inline int filler308() { return 308; }
inline int filler309() { return 309; }
inline int filler310() { return 310; }
inline int filler311() { return 311; }
inline int filler312() { return 312; }
inline int filler313() { return 313; }
inline int filler314() { return 314; }
inline int filler315() { return 315; }
inline int filler316() { return 316; }
inline int filler317() { return 317; }
inline int filler318() { return 318; }
inline int filler319() { return 319; }
inline int filler320() { return 320; }
inline int filler321() { return 321; }
inline int filler322() { return 322; }
inline int filler323() { return 323; }
inline int filler324() { return 324; }
inline int filler325() { return 325; }
inline int filler326() { return 326; }
inline int filler327() { return 327; }
inline int filler328() { return 328; }
inline int filler329() { return 329; }
inline int filler330() { return 330; }
inline int filler331() { return 331; }
inline int filler332() { return 332; }
inline int filler333() { return 333; }
inline int filler334() { return 334; }
inline int filler335() { return 335; }
inline int filler336() { return 336; }
inline int filler337() { return 337; }
inline int filler338() { return 338; }
inline int filler339() { return 339; }
inline int filler340() { return 340; }
inline int filler341() { return 341; }
inline int filler342() { return 342; }
inline int filler343() { return 343; }
inline int filler344() { return 344; }
inline int filler345() { return 345; }
inline int filler346() { return 346; }
inline int filler347() { return 347; }
inline int filler348() { return 348; }
inline int filler349() { return 349; }
/* filler0 through filler349 total 349 * 350 / 2 = 61075. */
inline int filler350() { return 350; }
inline int filler351() { return 351; }
inline int filler352() { return 352; }
inline int filler353() { return 353; }
inline int filler354() { return 354; }
inline int filler355() { return 355; }
inline int filler356() { return 356; }
inline int filler357() { return 357; }
inline int filler358() { return 358; }
inline int filler359() { return 359; }
inline int filler360() { return 360; }
inline int filler361() { return 361; }
inline int filler362() { return 362; }
inline int filler363() { return 363; }
inline int filler364() { return 364; }
inline int filler365() { return 365; }
inline int filler366() { return 366; }
inline int filler367() { return 367; }
inline int filler368() { return 368; }
inline int filler369() { return 369; }
inline int filler370() { return 370; }
inline int filler371() { return 371; }
inline int filler372() { return 372; }
inline int filler373() { return 373; }
inline int filler374() { return 374; }
inline int filler375() { return 375; }
inline int filler376() { return 376; }
inline int filler377() { return 377; }
inline int filler378() { return 378; }
inline int filler379() { return 379; }
inline int filler380() { return 380; }
inline int filler381() { return 381; }
inline int filler382() { return 382; }
inline int filler383() { return 383; }
inline int filler384() { return 384; }
inline int filler385() { return 385; }
inline int filler386() { return 386; }
inline int filler387() { return 387; }
inline int filler388() { return 388; }
inline int filler389() { return 389; }
inline int filler390() { return 390; }
inline int filler391() { return 391; }
inline int filler392() { return 392; }
inline int filler393() { return 393; }
inline int filler394() { return 394; }
inline int filler395() { return 395; }
inline int filler396() { return 396; }
inline int filler397() { return 397; }
inline int filler398() { return 398; }
inline int filler399() { return 399; }
/* The last block, filler400 through filler499, sums to 44950, and everything before it totals
   79800. */
inline int filler400() { return 400; }
inline int filler401() { return 401; }
inline int filler402() { return 402; }
inline int filler403() { return 403; }
inline int filler404() { return 404; }
inline int filler405() { return 405; }
inline int filler406() { return 406; }
inline int filler407() { return 407; }
inline int filler408() { return 408; }
inline int filler409() { return 409; }
inline int filler410() { return 410; }
inline int filler411() { return 411; }
inline int filler412() { return 412; }
inline int filler413() { return 413; }
inline int filler414() { return 414; }
inline int filler415() { return 415; }
inline int filler416() { return 416; }
inline int filler417() { return 417; }
inline int filler418() { return 418; }
inline int filler419() { return 419; }
inline int filler420() { return 420; }
inline int filler421() { return 421; }
inline int filler422() { return 422; }
inline int filler423() { return 423; }
inline int filler424() { return 424; }
inline int filler425() { return 425; }
inline int filler426() { return 426; }
inline int filler427() { return 427; }
inline int filler428() { return 428; }
inline int filler429() { return 429; }
inline int filler430() { return 430; }
inline int filler431() { return 431; }
inline int filler432() { return 432; }
inline int filler433() { return 433; }
inline int filler434() { return 434; }
inline int filler435() { return 435; }
inline int filler436() { return 436; }
inline int filler437() { return 437; }
inline int filler438() { return 438; }
inline int filler439() { return 439; }
inline int filler440() { return 440; }
inline int filler441() { return 441; }
inline int filler442() { return 442; }
inline int filler443() { return 443; }
inline int filler444() { return 444; }
inline int filler445() { return 445; }
inline int filler446() { return 446; }
inline int filler447() { return 447; }
inline int filler448() { return 448; }
inline int filler449() { return 449; }
/* filler0 through filler449 total 449 * 450 / 2 = 101025. */
inline int filler450() { return 450; }
inline int filler451() { return 451; }
inline int filler452() { return 452; }
inline int filler453() { return 453; }
inline int filler454() { return 454; }
inline int filler455() { return 455; }
inline int filler456() { return 456; }
inline int filler457() { return 457; }
inline int filler458() { return 458; }
inline int filler459() { return 459; }
inline int filler460() { return 460; }
inline int filler461() { return 461; }
inline int filler462() { return 462; }
inline int filler463() { return 463; }
inline int filler464() { return 464; }
inline int filler465() { return 465; }
inline int filler466() { return 466; }
inline int filler467() { return 467; }
inline int filler468() { return 468; }
inline int filler469() { return 469; }
inline int filler470() { return 470; }
inline int filler471() { return 471; }
inline int filler472() { return 472; }
inline int filler473() { return 473; }
inline int filler474() { return 474; }
inline int filler475() { return 475; }
inline int filler476() { return 476; }
inline int filler477() { return 477; }
inline int filler478() { return 478; }
inline int filler479() { return 479; }
inline int filler480() { return 480; }
inline int filler481() { return 481; }
inline int filler482() { return 482; }
inline int filler483() { return 483; }
inline int filler484() { return 484; }
inline int filler485() { return 485; }
inline int filler486() { return 486; }
inline int filler487() { return 487; }
inline int filler488() { return 488; }
inline int filler489() { return 489; }
inline int filler490() { return 490; }
inline int filler491() { return 491; }
inline int filler492() { return 492; }
inline int filler493() { return 493; }
inline int filler494() { return 494; }
inline int filler495() { return 495; }
inline int filler496() { return 496; }
inline int filler497() { return 497; }
inline int filler498() { return 498; }
/* filler499 returns the largest constant in the header; all five hundred fillers together sum to
   499 * 500 / 2 = 124750, which fits a 32-bit int but not a 16-bit one. */
inline int filler499() { return 499; }
/* Returns 0 like filler0 and, unlike breach, takes no argument; adding it to the sum of the
   fillers leaves 124750 unchanged. */
inline int  badlyFormatted( ) {return 0;}
