#include "mirrak/EmbeddedTables.h"

namespace mirrak::embedded
{

// Raw literals: every line below ends in exactly one line feed.

const std::string_view designText = R"csv(Mirrak design version 1
id,parameter,label,style,colour,x,y,width,height,font size
lcFreq,lcFreq,FREQ,console,#CBCBBC,12,52,150,98,10
lcQ,lcQ,Q,console,#CBCBBC,12,152,150,98,10
hcFreq,hcFreq,FREQ,console,#AAAFA6,12,52,150,98,10
hcQ,hcQ,Q,console,#AAAFA6,12,152,150,98,10
lowGain,lowGain,GAIN,console,#B58C59,12,52,150,98,10
lowFreq,lowFreq,FREQ,console,#B58C59,12,152,150,98,10
mid1Gain,mid1Gain,GAIN,console,#5793B8,12,52,150,98,10
mid1Freq,mid1Freq,FREQ,console,#5793B8,12,152,150,98,10
mid1Q,mid1Q,Q,console,#5793B8,12,252,150,98,10
mid2Gain,mid2Gain,GAIN,console,#6EA68B,12,52,150,98,10
mid2Freq,mid2Freq,FREQ,console,#6EA68B,12,152,150,98,10
mid2Q,mid2Q,Q,console,#6EA68B,12,252,150,98,10
highGain,highGain,GAIN,console,#B96057,12,52,150,98,10
highFreq,highFreq,FREQ,console,#B96057,12,152,150,98,10
preampGain,preampGain,GAIN,console,#C7A66A,107,50,78,76,10
outputGain,outputGain,OUTPUT,console,#B9BDB3,144,50,78,76,10
)csv";

const std::string_view looksText = R"csv(Mirrak looks version 1
parameter,choice,colour,faceplate,style,plate
"lowType","Bax-EQ","#FFFFFF","","Slv","Black"
"lowType","Brit","#B58C59","","console","Granite"
"lowType","FSF","#F2D21E","","FS","Royal"
"mid1Type","N-EQ","#A32323","","Mic","Marine"
"mid1Type","Brit","#5793B8","","console","Granite"
"mid1Type","A-Type","#3F8FD8","","A","Cream"
"mid2Type","N-EQ","#A32323","","Mic","Marine"
"mid2Type","Brit","#6EA68B","","console","Granite"
"mid2Type","A-Type","#3F8FD8","","A","Cream"
"highType","Bax-EQ","#FFFFFF","","Slv","Black"
"highType","Brit","#B96057","","console","Granite"
"highType","FSF","#F2D21E","","FS","Royal"
"lcSlope","-6 dB/oct","#CBCBBC","","Snk","Graphite"
"lcSlope","-12 dB/oct","#CBCBBC","","Snk","Graphite"
"lcSlope","-18 dB/oct","#CBCBBC","","Snk","Graphite"
"lcSlope","-24 dB/oct","#CBCBBC","","Snk","Graphite"
"hcSlope","-6 dB/oct","#AAAFA6","","Snk","Olive"
"hcSlope","-12 dB/oct","#AAAFA6","","Snk","Olive"
"hcSlope","-18 dB/oct","#CBCBBC","","Snk","Olive"
"hcSlope","-24 dB/oct","#CBCBBC","","Snk","Olive"
"preampType","Off","#7A7F82","Graphite","Snk",""
"preampType","Brit","#C76ABC","Silver","Brit","Granite"
"preampType","N-Type","#A32323","Navy","Mic","Marine"
"preampType","FSF","#F2D21E","Teal","FS","Royal"
"preampType","A-Type","#3F8FD8","Cream","A","Black"
)csv";

const std::string_view settingsText = R"csv(Mirrak settings version 1
key,value
"faderStyle","bar"
"glow","on"
"knobStyle",""
"lookTrigger","control"
"spectrum","1,3,multi,1,3,24,0.8,1,ff8fe0c0,ffff3b4a,ffff9a1f,ffffe23a,ff5be85a,ff35e0d0,ff3f8ff0,ffc05cff,0,0"
)csv";

} // namespace mirrak::embedded
